// The helpers every real-path test relies on: they must start real servers,
// give clients a working environment, feed exact samples and always stop
// their own processes.
#include "testsupport/testsupport.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <vector>

namespace {

// Decodes 16-bit little-endian samples from a raw file. A file that cannot be opened gives an
// empty vector, and an odd last byte is dropped: 5 bytes give 2 samples. That makes it usable on a
// file the recorder is still writing to.
std::vector<qint16> ReadSamples(const QString& path)
{
    QFile file(path);
    std::vector<qint16> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    samples.resize(size_t(bytes.size() / 2));
    qFromLittleEndian<qint16>(bytes.constData(), qsizetype(samples.size()), samples.data());
    return samples;
}

// Recorder and player share this format, and it must match what ReadSamples() decodes and what the
// tone loop writes; 16000 samples last one second only at this rate.
QStringList RawFormat()
{
    return {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
            QStringLiteral("--channels=1")};
}

} // namespace

// Each slot starts its own servers, so no slot depends on another having run. A failed QVERIFY or
// QCOMPARE returns from the slot at once, which leaves clean-up to the destructors of its locals.
class TestSupportTest : public QObject
{
    Q_OBJECT

private slots:
    void pulseAudioStartsAndStops_data();
    void pulseAudioStartsAndStops();
    void serversStayOffTheDesktopsBus_data();
    void serversStayOffTheDesktopsBus();
    void pipeMicrophoneDeliversExactSamples();
    void loopbackRecordsWhatIsPlayed();
    void writerStopsWhenServerDies();
    void noSoundServerRefusesClients();
    void xvfbGivesFreeDisplaysAndScreenshots();
    void stopProcessEndsStubbornProcesses();
};

void TestSupportTest::pulseAudioStartsAndStops_data()
{
    QTest::addColumn<TestPulseAudio::Configuration>("configuration");
    QTest::addColumn<QString>("source");
    QTest::newRow("pipe microphone") << TestPulseAudio::Configuration::PipeMicrophone << "pipesrc";
    QTest::newRow("loopback") << TestPulseAudio::Configuration::Loopback << "loopmic";
}

void TestSupportTest::pulseAudioStartsAndStops()
{
    QFETCH(TestPulseAudio::Configuration, configuration);
    QFETCH(QString, source);
    TestPulseAudio audio(configuration);
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    // Taken while the server runs, since QProcess reports 0 for a process that has ended.
    const qint64 pid = audio.Pid();
    QVERIFY(pid > 0);

    QByteArray defaultSource;
    QVERIFY(audio.Pactl({QStringLiteral("get-default-source")}, &defaultSource));
    QCOMPARE(QString::fromLatin1(defaultSource.trimmed()), source);
    QCOMPARE(audio.SourceName(), source);
    QCOMPARE(audio.RecordingStreams(), 0);

    QVERIFY(audio.Stop());
    QVERIFY(!audio.IsRunning());
    // 'Z' is the kernel's letter for a zombie, which has ended and only waits to be reaped, so it
    // counts as stopped.
    const char state = ProcessState(pid);
    QVERIFY(state == 0 || state == 'Z');
    QVERIFY(!audio.Pactl({QStringLiteral("info")}));
}

void TestSupportTest::serversStayOffTheDesktopsBus_data()
{
    QTest::addColumn<TestSoundServer::Kind>("kind");
    for (const TestSoundServer::Kind kind : {TestSoundServer::Kind::PulseAudio, TestSoundServer::Kind::PipeWire})
        QTest::newRow(TestSoundServer::Name(kind)) << kind;
}

// Run from a desktop terminal, the tests inherit the session's bus: two
// servers at once must still both start, and neither may take a name there.
void TestSupportTest::serversStayOffTheDesktopsBus()
{
    QFETCH(TestSoundServer::Kind, kind);
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    TestSessionBus desktopBus(desktop.path());
    QVERIFY(desktopBus.Start(QDeadlineTimer(10000)));
    // A null result means the variable was unset, an empty one that it was set to nothing; the
    // guard below restores either state exactly.
    const QByteArray inherited = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // A guard, because a failed check leaves the slot early. Declared after the bus and before the
    // servers, it runs once the servers are destroyed and while the bus object still exists.
    const auto restore = qScopeGuard([&] {
        if (inherited.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", inherited);
    });
    qputenv("DBUS_SESSION_BUS_ADDRESS", desktopBus.Address().toUtf8());

    const std::unique_ptr<TestSoundServer> first =
        TestSoundServer::Make(kind, TestSoundServer::Configuration::PipeMicrophone);
    const std::unique_ptr<TestSoundServer> second =
        TestSoundServer::Make(kind, TestSoundServer::Configuration::PipeMicrophone);
    // Both servers are up before either is queried, so a clash over a shared name or address would
    // show here or in the queries.
    QVERIFY2(first->Start(), qPrintable(first->ErrorString()));
    QVERIFY2(second->Start(), qPrintable(second->ErrorString()));
    QVERIFY(first->Pactl({QStringLiteral("info")}));
    QVERIFY(second->Pactl({QStringLiteral("info")}));

    QByteArray names;
    QVERIFY(RunCommand(QStringLiteral("dbus-send"),
                       {QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.ListNames")},
                       MakeEnvironment(), 5000, &names));
    // Only the bus's own name and the unique names of its connections.
    for (const QByteArray& line : names.split('\n')) {
        // Names are printed one per line as string "...". A unique name starts with a colon, so
        // string ":1.4" passes, while a server's well-known name would fail; header and bracket
        // lines are skipped.
        const QByteArray name = line.trimmed();
        if (name.startsWith("string \""))
            QVERIFY2(name.startsWith("string \":") || name == "string \"org.freedesktop.DBus\"", name.constData());
    }
}

void TestSupportTest::pipeMicrophoneDeliversExactSamples()
{
    TestPulseAudio audio(TestPulseAudio::Configuration::PipeMicrophone);
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("recorded.raw"));
    QProcess recorder;
    recorder.setProcessEnvironment(audio.Environment());
    recorder.setStandardOutputFile(recorded);
    recorder.start(QStringLiteral("parec"), QStringList{QStringLiteral("-d"), QStringLiteral("pipesrc")} + RawFormat());
    QVERIFY(recorder.waitForStarted());
    // A started process need not have connected its stream yet, and samples written before it does
    // could be missing from the recording.
    QVERIFY(audio.WaitForRecordingStreams(1, 5000));

    // Start the writer only now: the pipe source then hands sample 0 first.
    TestPipeWriter writer(audio.FifoPath(), TestPipeWriter::Ramp());
    QVERIFY(writer.Start());
    // 8000 samples are half a second. Only 4000 are then awaited in the file, which leaves room
    // for what is still held in buffers on the way.
    QTRY_VERIFY_WITH_TIMEOUT(writer.SamplesWritten() >= 8000, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(ReadSamples(recorded).size() >= 4000, 5000);
    writer.Stop();
    QVERIFY(StopProcess(recorder));
    QVERIFY(!writer.Failed());

    // Read again after the recorder has ended, so the file no longer grows. It may lack the last
    // samples written, but can't hold more than the writer sent.
    const std::vector<qint16> samples = ReadSamples(recorded);
    QVERIFY(samples.size() <= size_t(writer.SamplesWritten()));
    // Compared by position from 0, so a lost or inserted sample shifts the rest and fails. The
    // wait for 4000 samples above keeps this loop from passing on an empty recording.
    for (size_t i = 0; i < samples.size(); ++i)
        QCOMPARE(samples[i], TestPipeWriter::Ramp()(qint64(i)));
}

void TestSupportTest::loopbackRecordsWhatIsPlayed()
{
    TestPulseAudio audio(TestPulseAudio::Configuration::Loopback);
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("recorded.raw"));
    QProcess recorder;
    recorder.setProcessEnvironment(audio.Environment());
    recorder.setStandardOutputFile(recorded);
    recorder.start(QStringLiteral("parec"), QStringList{QStringLiteral("-d"), QStringLiteral("loopmic")} + RawFormat());
    QVERIFY(recorder.waitForStarted());
    QVERIFY(audio.WaitForRecordingStreams(1, 5000));

    // One second of a 1000 Hz tone of amplitude 10000, played into the null sink.
    const QString tone = dir.filePath(QStringLiteral("tone.raw"));
    {
        // The inner block closes the file, which flushes all 32000 bytes before pacat opens it.
        QFile file(tone);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const TSampleFunction sine = TestPipeWriter::Sine(1000, 10000);
        for (qint64 i = 0; i < 16000; ++i) {
            char bytes[2];
            qToLittleEndian<qint16>(sine(i), bytes);
            file.write(bytes, 2);
        }
    }
    QVERIFY(RunCommand(QStringLiteral("pacat"),
                       QStringList{QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("nullsink"), tone}
                           + RawFormat(),
                       audio.Environment(), 10000));
    QVERIFY(StopProcess(recorder));

    // The recording starts before the tone, so positions can't be compared as with the ramp; the
    // peak is checked instead. Up to a tenth may be lost and one unit gained by rounding. Silence
    // or an empty file gives 0 and fails.
    int peak = 0;
    for (qint16 sample : ReadSamples(recorded))
        peak = std::max(peak, std::abs(int(sample)));
    QVERIFY2(peak > 9000 && peak <= 10001, qPrintable(QString::number(peak)));
}

void TestSupportTest::writerStopsWhenServerDies()
{
    TestPulseAudio audio(TestPulseAudio::Configuration::PipeMicrophone);
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    TestPipeWriter writer(audio.FifoPath(), TestPipeWriter::Sine(1000, 10000));
    QVERIFY(writer.Start());
    // Samples must be flowing before the kill, so that the failure below comes from losing the
    // reader and not from never having had one.
    QTRY_VERIFY_WITH_TIMEOUT(writer.SamplesWritten() > 0, 5000);
    QVERIFY(audio.Stop(SIGKILL));
    // The FIFO has no reader now: the writer notices instead of blocking or
    // taking the test down with SIGPIPE.
    QTRY_VERIFY_WITH_TIMEOUT(writer.Failed(), 5000);
    writer.Stop();
}

void TestSupportTest::noSoundServerRefusesClients()
{
    TestNoSoundServer none;
    const QProcessEnvironment environment = none.Environment();
    // Without an explicit server address pactl would fall back to the user's own sound server and
    // succeed.
    QVERIFY(environment.value(QStringLiteral("PULSE_SERVER")).startsWith(QStringLiteral("unix:")));
    QVERIFY(!RunCommand(QStringLiteral("pactl"), {QStringLiteral("info")}, environment));
}

void TestSupportTest::xvfbGivesFreeDisplaysAndScreenshots()
{
    TestXvfb first;
    TestXvfb second(QSize(640, 480));
    QVERIFY2(first.Start(), qPrintable(first.ErrorString()));
    // Both objects compute the same block of three numbers from this process's PID, so the second
    // must move on from the taken one. With PID 1234 the block starts at 100 + 234 * 3 = 802: the
    // first gets :802, the second is refused there and takes :803.
    QVERIFY2(second.Start(), qPrintable(second.ErrorString()));
    QVERIFY(first.Display().startsWith(QLatin1Char(':')));
    QVERIFY(first.Display() != second.Display());
    QCOMPARE(first.Environment().value(QStringLiteral("DISPLAY")), first.Display());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("root.png"));
    const QImage screen = first.Screenshot(path);
    QCOMPARE(screen.size(), QSize(1024, 768));
    QVERIFY(QFile::exists(path));
    // The differing sizes show that each picture comes from its own server.
    QCOMPARE(second.Screenshot().size(), QSize(640, 480));

    const qint64 pid = first.Pid();
    QVERIFY(first.Stop());
    const char state = ProcessState(pid);
    QVERIFY(state == 0 || state == 'Z');
    // Stop() has cleared the display name, so the grab fails and a null image comes back.
    QVERIFY(first.Screenshot().isNull());
}

void TestSupportTest::stopProcessEndsStubbornProcesses()
{
    QProcess polite;
    polite.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(polite.waitForStarted());
    QVERIFY(StopProcess(polite));
    QCOMPARE(polite.state(), QProcess::NotRunning);

    // Ignores TERM: not ended in time, so it is killed and reaped.
    QProcess stubborn;
    // An ignored signal stays ignored across exec, so sleep ignores TERM too. The exec also keeps
    // the PID, so the later kill reaches sleep itself and leaves no child behind.
    stubborn.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec sleep 30")});
    QVERIFY(stubborn.waitForStarted());
    // The shell counts as started before it has run its trap; a TERM arriving earlier would end it
    // and make the next check fail.
    QTest::qWait(100);
    // False means it did not end within the 300 ms, even though it is gone on return.
    QVERIFY(!StopProcess(stubborn, SIGTERM, 300));
    QCOMPARE(stubborn.state(), QProcess::NotRunning);
    // QProcess reports death by a signal as CrashExit, which rules out that sleep simply finished.
    QCOMPARE(stubborn.exitStatus(), QProcess::CrashExit);
}

// Runs on a QCoreApplication, so the tests themselves need no display.
QTEST_GUILESS_MAIN(TestSupportTest)
#include "tst_testsupport.moc"
