// The built program when its surroundings fail: the sound server dies
// (while the input is recorded and while a file plays) and comes back at
// the same address, the server ends the program's streams or has no
// devices for them, and an opened file disappears before it is played.
// The program must keep running, keep drawing, say what went wrong in its
// error box where there is something to say, and end with code 0 on "Exit".
#include "app/tests/ProgramDriver.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Program = QStringLiteral(VORLENA_PROGRAM);
constexpr int CalibrationMs = 2000;  // ms: the noise measurement after start-up, with margin
constexpr int ExitTimeoutMs = 30000; // ms: a sanitizer build checks for leaks on the way out

void AddSanitizerOptions(QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=%1").arg(QStringLiteral(VORLENA_LSAN_SUPPRESSIONS)));
    environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1"));
}

// The right end of the waveform view's top edge: the first row inside the
// window with more than 300 gray pixels; -1 when there is none.
int WaveFrameRight(const QImage& shot, const QRect& window)
{
    for (int y = window.top(); y <= window.bottom(); ++y) {
        const QList<QPoint> gray = PixelsOf(shot, Gray, QRect(window.left(), y, window.width(), 1));
        if (gray.size() > 300)
            return gray.constLast().x();
    }
    return -1;
}

// Checks that the program repaints: after a change of width the waveform
// view's frame ends that much further left or right.
void VerifyRedrawnAtNewWidth(TDriver& driver, int width)
{
    const QRect before = driver.MainGeometry();
    const int rightBefore = WaveFrameRight(driver.Screenshot(), before);
    QVERIFY(rightBefore > 0);
    QVERIFY(driver.XdoTool({QStringLiteral("windowsize"), driver.MainWindowId(), QString::number(width),
                            QString::number(before.height())}));
    const QRect after(before.topLeft(), QSize(width, before.height()));
    QTRY_COMPARE_WITH_TIMEOUT(WaveFrameRight(driver.Screenshot(), after) - rightBefore, width - before.width(), 5000);
}

// The lines the capture said on the program's standard error so far.
QStringList CaptureLines(TProgram& program)
{
    return LinesStartingWith(program.ErrorOutput(), "Vorlena: ");
}

void AddServerRows()
{
    QTest::addColumn<TestSoundServer::Kind>("kind");
    QTest::newRow("PulseAudio") << TestSoundServer::Kind::PulseAudio;
    QTest::newRow("PipeWire") << TestSoundServer::Kind::PipeWire;
}

} // namespace

Q_DECLARE_METATYPE(TestSoundServer::Kind)

class TestProgramFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void soundServerDiesAndComesBack_data();
    void soundServerDiesAndComesBack();
    void soundServerDiesDuringPlayback_data();
    void soundServerDiesDuringPlayback();
    void soundServerEndsTheStreams_data();
    void soundServerEndsTheStreams();
    void fileDeletedBetweenOpenAndPlay();
    void saysWhenThereIsNoSoundServer();
    void displayAndSoundServerGoTogether_data();
    void displayAndSoundServerGoTogether();

private:
    TestScreenshotFolder FShots;
};

void TestProgramFaults::cleanup()
{
    if (QTest::currentTestFailed())
        FShots.Keep();
}

void TestProgramFaults::soundServerDiesAndComesBack_data()
{
    AddServerRows();
}

void TestProgramFaults::soundServerDiesAndComesBack()
{
    QFETCH(TestSoundServer::Kind, kind);
    QTemporaryDir files;
    const QString tone = files.filePath(QStringLiteral("16000-1-16.wav"));
    QVERIFY(WriteMonoTone(tone, 1));
    TProgramSession session(Program,
                            {.Microphone = TestPipeWriter::Sine(1000, 10000),
                             .AddToEnvironment = AddSanitizerOptions,
                             .Server = kind});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TestSoundServer& audio = session.Audio();
    TDriver& driver = session.Driver();
    driver.Pause(CalibrationMs);

    // The server crashes in the middle of the recording.
    QVERIFY(audio.Stop(SIGKILL));
    session.Microphone().Stop();
    driver.Pause(1000);
    QVERIFY(session.Program().IsRunning());
    QString shown;
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown)); // nothing to answer: the input falls silent
    VerifyRedrawnAtNewWidth(driver, 650);
    QVERIFY(driver.FocusMainWindow());
    QVERIFY(driver.Key(QStringLiteral("F5")));
    driver.Pause(CalibrationMs);
    QVERIFY(session.Program().IsRunning());

    // A new server at the same address: files open and play through it.
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    QVERIFY(driver.OpenWave(tone));
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    QVERIFY2(WaveRows(driver.Screenshot(), driver.MainGeometry()) > 20, "the opened wave is not drawn");
    const QPoint exit = driver.ExitButton();
    QVERIFY(!exit.isNull());
    QVERIFY(driver.Click(exit - QPoint(0, 60))); // Play
    driver.Pause(1500);
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    // The capture has come back to the new server by itself, and said
    // what it recorded from, that the server went, and that it is back.
    QVERIFY(audio.WaitForRecordingStreams(1, 5000));
    const QString recording = QStringLiteral("Vorlena: recording from \".+\"");
    const QStringList said{recording,
                           QRegularExpression::escape(QStringLiteral("Vorlena: lost the sound server at %1; "
                                                                     "still looking for one")
                                                          .arg(audio.ServerAddress())),
                           recording};
    // A server that answers before its default input is set (as a session
    // manager sets it a moment after the server starts) is first recorded
    // from on the input that is the default then; the capture follows the
    // default and says so.
    const QStringList followed = said + QStringList{QStringLiteral("Vorlena: the default input changed to \".+\"")};
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QStringList lines = CaptureLines(session.Program());
                     return MatchLines(lines, said) || MatchLines(lines, followed);
                 },
                 5000),
             qPrintable(CaptureLines(session.Program()).join('\n')));
    VerifyRedrawnAtNewWidth(driver, 788);
    session.VerifyEndsOnExit(ExitTimeoutMs);
}

void TestProgramFaults::soundServerDiesDuringPlayback_data()
{
    AddServerRows();
}

void TestProgramFaults::soundServerDiesDuringPlayback()
{
    QFETCH(TestSoundServer::Kind, kind);
    QTemporaryDir files;
    const QString tone = files.filePath(QStringLiteral("16000-1-16.wav"));
    QVERIFY(WriteMonoTone(tone, 6));
    TProgramSession session(Program,
                            {.Sound = TSound::Loopback, .AddToEnvironment = AddSanitizerOptions, .Server = kind});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TDriver& driver = session.Driver();
    driver.Pause(CalibrationMs);

    QVERIFY(driver.OpenWave(tone));
    QString shown;
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    const QPoint exit = driver.ExitButton();
    QVERIFY(!exit.isNull());
    QVERIFY(driver.Click(exit - QPoint(0, 60))); // Play
    driver.Pause(1500);
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));

    QVERIFY(session.Audio().Stop(SIGKILL));
    // Whatever the player makes of it, the program carries on; a box, if
    // one comes, is answered.
    driver.Pause(2000);
    QVERIFY(session.Program().IsRunning());
    const QList<TWindow> others = driver.OtherWindows();
    if (!others.isEmpty()) {
        const QString shot = FShots.FilePath(QStringLiteral("server-died-during-playback.png"));
        session.X().Screenshot(shot);
        FShots.Keep();
        qInfo("after the server died during playback: \"%s\", see %s", qPrintable(others.constFirst().Name),
              qPrintable(shot));
        QVERIFY(driver.AnswerBox(QStringLiteral("^Vorlena$")));
    }
    VerifyRedrawnAtNewWidth(driver, 650);
    // "Stop" and "Play" again with the server gone: the player may fail to
    // connect ("Failed to connect: Connection refused."), which is shown and
    // answered like any other error.
    const QPoint movedExit = driver.ExitButton();
    QVERIFY(driver.Click(movedExit - QPoint(0, 30)));
    driver.Pause(300);
    QVERIFY(driver.Click(movedExit - QPoint(0, 60)));
    driver.Pause(1500);
    QVERIFY(session.Program().IsRunning());
    if (!driver.OtherWindows().isEmpty()) {
        const QString shot = FShots.FilePath(QStringLiteral("play-without-server.png"));
        session.X().Screenshot(shot);
        FShots.Keep();
        qInfo("Play without a server: \"%s\", see %s", qPrintable(driver.OtherWindows().constFirst().Name),
              qPrintable(shot));
        QVERIFY(driver.AnswerBox(QStringLiteral("^Vorlena$")));
    }

    // A server back: "Play" plays again, into it, without a box.
    QVERIFY2(session.Audio().Start(), qPrintable(session.Audio().ErrorString()));
    QVERIFY(driver.Click(movedExit - QPoint(0, 60)));
    QByteArray streams;
    QTRY_VERIFY_WITH_TIMEOUT(session.Audio().Pactl({QStringLiteral("list"), QStringLiteral("short"),
                                                    QStringLiteral("sink-inputs")},
                                                   &streams)
                                 && !streams.trimmed().isEmpty(),
                             5000);
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    session.VerifyEndsOnExit(ExitTimeoutMs);
}

void TestProgramFaults::soundServerEndsTheStreams_data()
{
    QTest::addColumn<TestSoundServer::Kind>("kind");
    QTest::addColumn<bool>("noDevicesAtStart");
    for (const auto kind : {TestSoundServer::Kind::PulseAudio, TestSoundServer::Kind::PipeWire}) {
        QTest::addRow("%s: no devices at start", TestSoundServer::Name(kind)) << kind << true;
        QTest::addRow("%s: streams killed", TestSoundServer::Name(kind)) << kind << false;
    }
}

// The sound server itself ends the program's streams, or has no devices
// for them when the program starts: the program lives on without a box,
// records again within 2 s of the stream's end or of an input coming,
// "Play" plays again after the playback stream was killed, and "Exit" ends
// it with code 0.
void TestProgramFaults::soundServerEndsTheStreams()
{
    QFETCH(TestSoundServer::Kind, kind);
    QFETCH(bool, noDevicesAtStart);
    constexpr int BackWithinMs = 2000 + 1000; // the capture's goal, and time for the test's pactl
    QTemporaryDir files;
    const QString tone = files.filePath(QStringLiteral("16000-1-16.wav"));
    QVERIFY(WriteMonoTone(tone, 6));
    TProgramSession session(Program,
                            {.Sound = noDevicesAtStart ? TSound::NoDevices : TSound::Loopback,
                             .AddToEnvironment = AddSanitizerOptions,
                             .Server = kind});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TestSoundServer& audio = session.Audio();
    TDriver& driver = session.Driver();
    const QString application = QStringLiteral("Vorlena");
    driver.Pause(CalibrationMs);
    QVERIFY(session.Program().IsRunning());
    if (noDevicesAtStart) {
        QVERIFY(audio.AddNullSink());
        QVERIFY(!audio.AddPipeMicrophone(audio.SourceName()).isEmpty());
        QVERIFY(audio.SetDefaultSource(audio.SourceName()));
    } else {
        QVERIFY(audio.KillStreams(TestSoundServer::Direction::Record, application));
    }
    QVERIFY2(audio.WaitForRecordingStreams(1, BackWithinMs), "the program does not record again");
    QString shown;
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));

    QVERIFY(driver.OpenWave(tone));
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    const QPoint exit = driver.ExitButton();
    QVERIFY(!exit.isNull());
    const auto playing = [&] {
        QByteArray streams;
        return audio.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &streams)
            && !streams.trimmed().isEmpty();
    };
    QVERIFY(driver.Click(exit - QPoint(0, 60))); // Play
    QTRY_VERIFY_WITH_TIMEOUT(playing(), 5000);
    driver.Pause(500);
    QVERIFY(audio.KillStreams(TestSoundServer::Direction::Playback, application));
    driver.Pause(1000);
    QVERIFY(session.Program().IsRunning());
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    QVERIFY(driver.Click(exit - QPoint(0, 60))); // Play again
    QTRY_VERIFY_WITH_TIMEOUT(playing(), 5000);
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    session.VerifyEndsOnExit(ExitTimeoutMs);
}

void TestProgramFaults::fileDeletedBetweenOpenAndPlay()
{
    QTemporaryDir files;
    const QString doomed = files.filePath(QStringLiteral("deleted.wav"));
    const QString kept = files.filePath(QStringLiteral("kept.wav"));
    QVERIFY(WriteMonoTone(doomed, 2));
    QVERIFY(WriteMonoTone(kept, 2));
    TProgramSession session(Program, {.Microphone = VoiceLike(), .AddToEnvironment = AddSanitizerOptions});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TDriver& driver = session.Driver();
    driver.Pause(CalibrationMs);

    QVERIFY(driver.OpenWave(doomed));
    QString shown;
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    QVERIFY(QFile::remove(doomed));

    // "Play" opens the file anew: the player's error shows in the program's box.
    QPoint exit = driver.ExitButton();
    QVERIFY(!exit.isNull());
    QVERIFY(driver.Click(exit - QPoint(0, 60)));
    QVERIFY2(driver.AnswerBox(QStringLiteral("^Vorlena$"), &shown), qPrintable(shown));
    QVERIFY(session.Program().IsRunning());
    // Once more from the menu, with the same outcome.
    QVERIFY(driver.MenuCommand(QStringLiteral("alt+s"),
                               QStringLiteral("Down Return"))); // from "Adapt Noise Level" to "Play"
    QVERIFY2(driver.AnswerBox(QStringLiteral("^Vorlena$"), &shown), qPrintable(shown));

    // The program carries on: another file opens and plays without a word.
    QVERIFY(driver.OpenWave(kept));
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    exit = driver.ExitButton();
    QVERIFY(driver.Click(exit - QPoint(0, 60)));
    driver.Pause(1000);
    QVERIFY2(driver.SettlesWithoutBox(&shown), qPrintable(shown));
    QVERIFY(session.Program().IsRunning());
    session.VerifyEndsOnExit(ExitTimeoutMs);
    session.Microphone().Stop();
}

// No sound server while the program looks for one for 12 s: its standard
// error says so in one line, not once per attempt, and nothing else.
void TestProgramFaults::saysWhenThereIsNoSoundServer()
{
#ifndef VORLENA_SOUND_PULSE
    QSKIP("the Qt Multimedia fallback says nothing of its capture's state");
#endif
    constexpr int LookingMs = 12000; // ms: attempts every 0.5 s, then every 2 s
    TProgramSession session(Program, {.Sound = TSound::NoServer, .AddToEnvironment = AddSanitizerOptions});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    session.Driver().Pause(LookingMs);
    TProgram& program = session.Program();
    QVERIFY(program.IsRunning());
    const QByteArray errors = program.ErrorOutput();
    QVERIFY2(MatchLines(QString::fromUtf8(errors).split('\n', Qt::SkipEmptyParts),
                        {QStringLiteral("Vorlena: no sound server at unix:\\S+; still looking for one")}),
             errors.constData());
    session.VerifyEndsOnExit(ExitTimeoutMs);
}

void TestProgramFaults::displayAndSoundServerGoTogether_data()
{
    QTest::addColumn<TestSoundServer::Kind>("kind");
    QTest::addColumn<bool>("displayFirst");
    QTest::newRow("PulseAudio, display first") << TestSoundServer::Kind::PulseAudio << true;
    QTest::newRow("PulseAudio, sound first") << TestSoundServer::Kind::PulseAudio << false;
    QTest::newRow("PipeWire, display first") << TestSoundServer::Kind::PipeWire << true;
    QTest::newRow("PipeWire, sound first") << TestSoundServer::Kind::PipeWire << false;
}

// A desktop session ending: the X server and the sound server are killed
// one right after the other while the program records. Qt ends the program
// when its display is gone; it must leave through its own exit code, with
// no abort in the sound layer's teardown and no sanitizer report.
void TestProgramFaults::displayAndSoundServerGoTogether()
{
    QFETCH(TestSoundServer::Kind, kind);
    QFETCH(bool, displayFirst);
    TProgramSession session(Program,
                            {.Microphone = TestPipeWriter::Sine(1000, 10000),
                             .AddToEnvironment = AddSanitizerOptions,
                             .Server = kind});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    session.Driver().Pause(CalibrationMs);

    if (displayFirst) {
        QVERIFY(session.X().Stop(SIGKILL));
        QVERIFY(session.Audio().Stop(SIGKILL));
    } else {
        QVERIFY(session.Audio().Stop(SIGKILL));
        QVERIFY(session.X().Stop(SIGKILL));
    }
    session.Microphone().Stop();
    TProgram& program = session.Program();
    QVERIFY2(program.WaitForFinished(ExitTimeoutMs), "the program did not end without its display");
    const QByteArray errors = program.ErrorOutput();
    QVERIFY2(program.Process().exitStatus() == QProcess::NormalExit, errors.constData());
    QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
}

QTEST_MAIN(TestProgramFaults)
#include "tst_program_faults.moc"
