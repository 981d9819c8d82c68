// The capture component as the program runs it, in a process of its own
// (linein_probe), recording from a private sound server (PulseAudio, and
// PipeWire with pipewire-pulse, as desktops have them) whose microphones the
// test feeds: the published blocks must be exactly the fed samples of the
// server's default input, also when the default changes; without a sound
// server, or when the server stalls, dies or comes back, it must keep
// running, resume by itself and stop promptly in every order.
#include "testsupport/testsupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int BlockSamples = 512;
constexpr int BufferSamples = 2048;
constexpr int AnswerTimeoutMs = 5000; // ms; a probe that needs longer hangs
constexpr int ResumeMs = 2000;        // ms: a new input or a restarted server is heard within this
constexpr int RestartMs = 1000;       // ms a restarting server is away
constexpr int LongAbsenceMs = 7000;   // ms a server is away that is not merely restarting
// ms: a server back after a long absence, looked for less often, is heard within this
constexpr int LongAbsenceResumeMs = 3000;
constexpr int StalledConnectMs = 15000; // ms: twice the capture's limit for one connection attempt, and margin
constexpr int ErrorsGraceMs = 2000;     // ms for a failing probe to finish its report
constexpr int StatusFields = 6;         // "status open captured dropped failed interruptions"
// ms the microphone is fed ahead where every sample must arrive: more than
// PipeWire's largest quantum (2048 frames at 48 kHz, 43 ms)
constexpr int FeedLeadMs = 100;

// How the server ends the capture stream, or has none for it.
enum TStreamEnd { NoDevicesAtStart, OnlyInputUnplugged, StreamKilled };

// The probe process and its command line protocol.
class TProbe
{
public:
    ~TProbe() { StopProcess(FProcess, SIGKILL); }

    bool Start(const QProcessEnvironment& environment)
    {
        FProcess.setProcessEnvironment(environment);
        FProcess.start(QStringLiteral(LINEIN_PROBE), {});
        return FProcess.waitForStarted(AnswerTimeoutMs);
    }

    void Send(const QByteArray& command) { FProcess.write(command + '\n'); }

    // The answer line to `command`, empty when none comes in time. A probe
    // that gives none is likely ending (a sanitizer's report halts it): it
    // gets a moment to finish writing its errors.
    QByteArray Ask(const QByteArray& command)
    {
        Send(command);
        const QDeadlineTimer deadline(AnswerTimeoutMs);
        while (!FProcess.canReadLine()) {
            if (deadline.hasExpired() || !FProcess.waitForReadyRead(int(deadline.remainingTime()))) {
                FProcess.waitForFinished(ErrorsGraceMs);
                return QByteArray();
            }
        }
        return FProcess.readLine().trimmed();
    }

    // The latest block as the probe copied it; empty on a bad answer.
    std::vector<qint16> Samples()
    {
        const QList<QByteArray> fields = Ask("samples").split(' ');
        if (fields.size() != BlockSamples + 1 || fields.front() != "samples")
            return {};
        std::vector<qint16> block;
        for (qsizetype i = 1; i < fields.size(); ++i)
            block.push_back(qint16(fields.at(i).toInt()));
        return block;
    }

    // "status ..." split into its words.
    QList<QByteArray> Status() { return Ask("status").split(' '); }

    // Asks the probe to quit; true when it exits with code 0 in time.
    bool Quit()
    {
        FProcess.write("quit\n");
        FProcess.closeWriteChannel();
        return EndsWithCode(0);
    }
    // Asks the probe to end through exit(1) with capture running; true when
    // it exits with code 1 in time, the status surviving the exit handlers.
    bool Exit()
    {
        Send("exit");
        return EndsWithCode(1);
    }
    // How the probe ended, for a failed Quit or Exit.
    QByteArray Ending()
    {
        if (FProcess.state() != QProcess::NotRunning)
            return "still running; stderr: " + Errors();
        return (FProcess.exitStatus() == QProcess::NormalExit ? "exit code " : "crashed, signal ")
            + QByteArray::number(FProcess.exitCode()) + "; stderr: " + Errors();
    }

    // Everything the probe wrote on standard error so far: a failure
    // message that reads it takes nothing away from a later look.
    QByteArray Errors()
    {
        FErrors += FProcess.readAllStandardError();
        return FErrors;
    }

private:
    bool EndsWithCode(int code)
    {
        return FProcess.waitForFinished(AnswerTimeoutMs) && FProcess.exitStatus() == QProcess::NormalExit
            && FProcess.exitCode() == code;
    }

    QProcess FProcess;
    QByteArray FErrors;
};

using TServerKind = TestSoundServer::Kind;
using TConfiguration = TestSoundServer::Configuration;

void AddServerColumn()
{
    QTest::addColumn<TServerKind>("kind");
}

// One row for each kind of sound server.
void AddServerRows()
{
    AddServerColumn();
    QTest::newRow("PulseAudio") << TServerKind::PulseAudio;
    QTest::newRow("PipeWire") << TServerKind::PipeWire;
}

#ifndef VORLENA_SOUND_PULSE
constexpr const char* FallbackFault = "the Qt Multimedia fallback records the first input the server lists, "
                                      "pinned to it, opens none that comes after the start, and waits for a "
                                      "stalled server at the start";
constexpr const char* FallbackSilent = "the Qt Multimedia fallback says nothing of its capture's state";
// ms: Qt 6.4's PulseAudio engine looks for a lost server once, this long
// after the loss; a server back by then is recorded from again at most
// this long after its return, one away longer never (the engine gives up)
constexpr int QtEngineRetryMs = 3000;
#endif

std::vector<qint16> Silence()
{
    return std::vector<qint16>(BlockSamples, 0);
}

// The buffer number m (0 <= m < buffers) for which block[k] equals the fed
// sample 2048 m + k for every k; -1 when there is none.
qint64 BufferNumber(const std::vector<qint16>& block, const TSampleFunction& signal, qint64 buffers)
{
    for (qint64 m = 0; m < buffers; ++m) {
        bool same = block.size() == size_t(BlockSamples);
        for (int k = 0; same && k < BlockSamples; ++k)
            same = block[size_t(k)] == signal(m * BufferSamples + k);
        if (same)
            return m;
    }
    return -1;
}

QByteArray Describe(const std::vector<qint16>& block)
{
    QByteArray text;
    for (size_t i = 0; i < std::min<size_t>(block.size(), 8); ++i)
        text += QByteArray::number(block[i]) + ' ';
    return text + "...";
}

} // namespace

Q_DECLARE_METATYPE(TSampleFunction)
Q_DECLARE_METATYPE(TestSoundServer::Kind)
Q_DECLARE_METATYPE(TestSoundServer::Configuration)

namespace {

// How far a recorded sample may be from the fed one. PulseAudio passes
// samples unchanged; PipeWire resamples the 16 kHz pipe source to its graph
// rate and back, which moves a 440 Hz tone of amplitude 10000 by up to half
// a sample (864) and changes a slow ramp by at most 1.
int Tolerance(TServerKind kind)
{
    return kind == TServerKind::PipeWire ? 1000 : 0;
}

// True when the block is `signal` from some sample n < written on, within
// `tolerance`: after a change of input or server the buffers no longer
// start at multiples of 2048 samples of the signal.
bool IsBlockOf(const std::vector<qint16>& block, const TSampleFunction& signal, qint64 written, int tolerance)
{
    if (block.size() != size_t(BlockSamples))
        return false;
    for (qint64 n = 0; n < written; ++n) {
        int k = 0;
        while (k < BlockSamples && std::abs(block[size_t(k)] - signal(n + k)) <= tolerance)
            ++k;
        if (k == BlockSamples)
            return true;
    }
    return false;
}

// True once the probe publishes a block of `signal`, as written so far by
// `microphone`, within timeoutMs.
bool WaitForBlockOf(TProbe& probe, const TSampleFunction& signal, const TestPipeWriter& microphone, int timeoutMs,
                    TServerKind kind)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (IsBlockOf(probe.Samples(), signal, microphone.SamplesWritten(), Tolerance(kind)))
            return true;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return false;
}

// Two signals of which no block looks like the other's.
TSampleFunction Ramp()
{
    return TestPipeWriter::Ramp();
}
TSampleFunction Tone()
{
    return TestPipeWriter::Sine(440, 10000);
}

// A server with two pipe microphones, the second one, "headset", made the
// default input.
struct THeadsetDefault
{
    static inline const QString Headset = QStringLiteral("headset");

    // False when the server or the headset could not be set up (the
    // server's reason in Audio->ErrorString()).
    bool Start(TestSoundServer::Kind kind)
    {
        Audio = TestSoundServer::Make(kind, TestSoundServer::Configuration::PipeMicrophone);
        if (!Audio->Start())
            return false;
        return TestSoundServer::RetriedWhileSettling([this] {
                   HeadsetFifo = Audio->AddPipeMicrophone(Headset);
                   return !HeadsetFifo.isEmpty();
               })
            && TestSoundServer::RetriedWhileSettling([this] { return Audio->SetDefaultSource(Headset); });
    }

    std::unique_ptr<TestSoundServer> Audio;
    QString HeadsetFifo;
};

// The description the server gives the source named `name`, as `pactl
// list sources` shows it; empty when there is none.
QString SourceDescription(const TestSoundServer& audio, const QString& name)
{
    QByteArray listing;
    if (!audio.Pactl({QStringLiteral("list"), QStringLiteral("sources")}, &listing))
        return QString();
    bool named = false;
    for (const QByteArray& line : listing.split('\n')) {
        const QByteArray field = line.trimmed();
        if (field.startsWith("Name: "))
            named = field.mid(6) == name.toUtf8();
        else if (named && field.startsWith("Description: "))
            return QString::fromUtf8(field.mid(13));
    }
    return QString();
}

QString RecordingFrom(const QString& description)
{
    return QStringLiteral("Vorlena: recording from \"%1\"").arg(description);
}

// The capture's own lines on the probe's standard error, collected as they come.
class TReportLines
{
public:
    explicit TReportLines(TProbe& probe)
        : FProbe(probe)
    {
    }

    QStringList Lines() { return LinesStartingWith(FProbe.Errors(), "Vorlena: "); }

    // True once the lines so far match `expected` (regular expressions, whole lines).
    bool WaitFor(const QStringList& expected, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return MatchLines(Lines(), expected); }, timeoutMs);
    }

private:
    TProbe& FProbe;
};

} // namespace

class LineInRealPathTest : public QObject
{
    Q_OBJECT

private slots:
    void publishesExactlyTheFedSamples_data();
    void publishesExactlyTheFedSamples();
    void withoutSoundServerStaysSilent();
    void saysWhyItDoesNotRecord();
    void saysEachChangeOfWhatItRecords_data();
    void saysEachChangeOfWhatItRecords();
    void recordsTheDefaultInput_data();
    void recordsTheDefaultInput();
    void serverRestartsDuringCapture_data();
    void serverRestartsDuringCapture();
    void serverEndsTheStream_data();
    void serverEndsTheStream();
    void stalledServerAtStart_data();
    void stalledServerAtStart();
    void teardownInEveryOrder_data();
    void teardownInEveryOrder();
    void exitWhileCapturing_data();
    void exitWhileCapturing();
};

void LineInRealPathTest::publishesExactlyTheFedSamples_data()
{
    AddServerColumn();
    QTest::addColumn<TSampleFunction>("signal");
    QTest::addColumn<int>("distinctBlocks"); // how many different blocks to wait for
    const TServerKind pulseAudio = TServerKind::PulseAudio;
    QTest::newRow("PulseAudio: ramp") << pulseAudio << TestPipeWriter::Ramp() << 4;
    QTest::newRow("PulseAudio: sine 440 Hz, amplitude 10000") << pulseAudio << TestPipeWriter::Sine(440, 10000) << 3;
    // Every buffer of a 1000 Hz sine starts at the same phase: one block.
    QTest::newRow("PulseAudio: sine 1000 Hz, amplitude 10000") << pulseAudio << TestPipeWriter::Sine(1000, 10000) << 1;
    QTest::newRow("PulseAudio: full-scale square")
        << pulseAudio << TSampleFunction([](qint64 n) { return n % 10 < 5 ? qint16(-32768) : qint16(32767); }) << 1;
    // PipeWire resamples, and its filter rings where a tone starts out of
    // silence: only a slow ramp survives within Tolerance() from its start.
    QTest::newRow("PipeWire: ramp") << TServerKind::PipeWire << TestPipeWriter::Ramp() << 4;
}

void LineInRealPathTest::publishesExactlyTheFedSamples()
{
    QFETCH(TServerKind, kind);
    QFETCH(TSampleFunction, signal);
    QFETCH(int, distinctBlocks);
    const auto server = TestSoundServer::Make(kind, TConfiguration::PipeMicrophone);
    TestSoundServer& audio = *server;
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY2(audio.WaitForRecordingStreams(1, AnswerTimeoutMs), probe.Errors().constData());
    // Nothing fed yet, so nothing recorded.
    QVERIFY2(probe.Samples() == Silence(), probe.Errors().constData());

    // Fed from now on: sample 0 is the first the capture receives.
    TestPipeWriter microphone(audio.FifoPath(), signal);
    microphone.SetLeadMs(FeedLeadMs);
    QVERIFY(microphone.Start());
    std::set<std::vector<qint16>> seen;
    const QDeadlineTimer deadline(10000);
    while (int(seen.size()) < distinctBlocks && !deadline.hasExpired()) {
        const std::vector<qint16> block = probe.Samples();
        QCOMPARE(block.size(), size_t(BlockSamples));
        if (block != Silence()) {
            // PipeWire's pipe source drops what comes before the stream is
            // linked (1364 samples here): its buffers start anywhere in the signal.
            const qint64 written = microphone.SamplesWritten();
            QVERIFY2(kind == TServerKind::PipeWire ? IsBlockOf(block, signal, written, Tolerance(kind))
                                                   : BufferNumber(block, signal, written / BufferSamples + 1) >= 0,
                     Describe(block).constData());
            seen.insert(block);
        }
        QTest::qWait(40);
    }
    QCOMPARE(int(seen.size()), distinctBlocks);

    const QList<QByteArray> status = probe.Status();
    QCOMPARE(status.size(), StatusFields);
    QVERIFY(status.at(2).toLongLong() >= 4096);
    QCOMPARE(status.at(3), QByteArray("0")); // no byte was lost
    QCOMPARE(status.at(4), QByteArray("0"));
    QCOMPARE(status.at(5), QByteArray("0"));
    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QCOMPARE(probe.Status().at(1), QByteArray("closed"));
    QVERIFY2(probe.Quit(), probe.Ending().constData());
    QVERIFY(!microphone.Failed());
}

void LineInRealPathTest::withoutSoundServerStaysSilent()
{
    TestNoSoundServer none;
    TProbe probe;
    QVERIFY(probe.Start(none.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    // The input stays open, waiting for a server to come (the Qt
    // Multimedia fallback leaves it closed).
    const QList<QByteArray> status = probe.Status();
    QVERIFY(status.value(1) == "closed" || status.value(2) == "0");
    QTest::qWait(300);
    QCOMPARE(probe.Samples(), Silence());
    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY2(probe.Quit(), probe.Ending().constData());
}

// No server for longer than the capture looks for one often: one line
// says so, however many attempts fail.
void LineInRealPathTest::saysWhyItDoesNotRecord()
{
#ifndef VORLENA_SOUND_PULSE
    QSKIP(FallbackSilent);
#endif
    TestNoSoundServer none;
    const QProcessEnvironment environment = none.Environment();
    TProbe probe;
    QVERIFY(probe.Start(environment));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    TReportLines report(probe);
    const QString expected = QStringLiteral("Vorlena: no sound server at %1; still looking for one")
                                 .arg(environment.value(QStringLiteral("PULSE_SERVER")));
    QVERIFY2(report.WaitFor({QRegularExpression::escape(expected)}, AnswerTimeoutMs),
             qPrintable(report.Lines().join('\n')));
    // Ten attempts at least, at RetryIntervalMs and then less often.
    QTest::qWait(7000);
    QCOMPARE(report.Lines(), QStringList{expected});
    QVERIFY2(probe.Quit(), probe.Ending().constData());
}

// Each change of what the capture records from, or of why it records
// nothing, is one line on standard error, in the order it happened: the
// default input at start, a change of the default, the stream ended by the
// server, the server gone (and the failed attempts to find it said no
// more), the server back.
void LineInRealPathTest::saysEachChangeOfWhatItRecords_data()
{
    AddServerRows();
}

void LineInRealPathTest::saysEachChangeOfWhatItRecords()
{
#ifndef VORLENA_SOUND_PULSE
    QSKIP(FallbackSilent);
#endif
    QFETCH(TServerKind, kind);
    THeadsetDefault server;
    QVERIFY2(server.Start(kind), qPrintable(server.Audio->ErrorString()));
    TestSoundServer& audio = *server.Audio;
    const QString headset = THeadsetDefault::Headset;
    const QString headsetDescription = SourceDescription(audio, headset);
    const QString builtInDescription = SourceDescription(audio, audio.SourceName());
    QVERIFY(!headsetDescription.isEmpty() && headsetDescription != builtInDescription);

    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    TReportLines report(probe);
    QStringList expected{QRegularExpression::escape(RecordingFrom(headsetDescription))};
    QVERIFY2(report.WaitFor(expected, AnswerTimeoutMs), qPrintable(report.Lines().join('\n')));

    QVERIFY(audio.SetDefaultSource(audio.SourceName()));
    expected << QRegularExpression::escape(
        QStringLiteral("Vorlena: the default input changed to \"%1\"").arg(builtInDescription))
             << QRegularExpression::escape(RecordingFrom(builtInDescription));
    QVERIFY2(report.WaitFor(expected, ResumeMs), qPrintable(report.Lines().join('\n')));

    QVERIFY(audio.KillStreams(TestSoundServer::Direction::Record, QStringLiteral("Vorlena")));
    expected << QStringLiteral("Vorlena: the sound server ended the recording \\(.+\\); recording begins again")
             << QRegularExpression::escape(RecordingFrom(builtInDescription));
    QVERIFY2(report.WaitFor(expected, ResumeMs + 1000), qPrintable(report.Lines().join('\n')));

    QVERIFY(audio.Stop(SIGKILL));
    expected << QRegularExpression::escape(
        QStringLiteral("Vorlena: lost the sound server at %1; still looking for one").arg(audio.ServerAddress()));
    QVERIFY2(report.WaitFor(expected, AnswerTimeoutMs), qPrintable(report.Lines().join('\n')));
    QTest::qWait(3000); // five attempts or more, each finding no server
    QVERIFY2(MatchLines(report.Lines(), expected), qPrintable(report.Lines().join('\n')));

    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    expected << QRegularExpression::escape(RecordingFrom(SourceDescription(audio, audio.SourceName())));
    QVERIFY2(report.WaitFor(expected, ResumeMs + 1000), qPrintable(report.Lines().join('\n')));
    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QVERIFY2(probe.Quit(), probe.Ending().constData());
    QVERIFY2(MatchLines(report.Lines(), expected), qPrintable(report.Lines().join('\n')));
    qInfo("%s", qPrintable(report.Lines().join('\n')));
}

// Two inputs, the second made the default: its sound is published, not the
// first one's. The default switched while recording: the new default's
// sound is published within ResumeMs, and so is the other input's once the
// one in use is unplugged.
void LineInRealPathTest::recordsTheDefaultInput_data()
{
    AddServerRows();
}

void LineInRealPathTest::recordsTheDefaultInput()
{
#ifndef VORLENA_SOUND_PULSE
    QSKIP(FallbackFault);
#endif
    QFETCH(TServerKind, kind);
    THeadsetDefault server;
    QVERIFY2(server.Start(kind), qPrintable(server.Audio->ErrorString()));
    TestSoundServer& audio = *server.Audio;
    const QString headset = THeadsetDefault::Headset;
    const QString headsetFifo = server.HeadsetFifo;

    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY2(audio.WaitForRecordingStreams(1, AnswerTimeoutMs, headset), probe.Errors().constData());
    TestPipeWriter builtIn(audio.FifoPath(), Ramp());
    TestPipeWriter plugged(headsetFifo, Tone());
    QVERIFY(builtIn.Start());
    QVERIFY(plugged.Start());
    QVERIFY2(WaitForBlockOf(probe, Tone(), plugged, AnswerTimeoutMs, kind), Describe(probe.Samples()).constData());
    QTest::qWait(300);
    QVERIFY2(IsBlockOf(probe.Samples(), Tone(), plugged.SamplesWritten(), Tolerance(kind)),
             Describe(probe.Samples()).constData());

    QVERIFY(audio.SetDefaultSource(audio.SourceName()));
    QVERIFY2(WaitForBlockOf(probe, Ramp(), builtIn, ResumeMs, kind), Describe(probe.Samples()).constData());

    // The input in use unplugged with the other still there: the server
    // moves the stream to it.
    QVERIFY(audio.UnplugSource(audio.SourceName()));
    QVERIFY2(WaitForBlockOf(probe, Tone(), plugged, ResumeMs, kind), Describe(probe.Samples()).constData());
    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QVERIFY2(probe.Quit(), probe.Ending().constData());
}

// The server dies during capture: the last block stays and nothing is lost
// on the way; a server back at the same address is recorded from, without a
// restart of the capture, within ResumeMs of its return, or within
// LongAbsenceResumeMs when it was away for long.
void LineInRealPathTest::serverRestartsDuringCapture_data()
{
    AddServerColumn();
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("awayMs");
    QTest::addColumn<int>("resumeMs");
    for (const TServerKind kind : {TServerKind::PulseAudio, TServerKind::PipeWire}) {
        QTest::addRow("%s: terminated", TestSoundServer::Name(kind)) << kind << int(SIGTERM) << RestartMs << ResumeMs;
        QTest::addRow("%s: killed", TestSoundServer::Name(kind)) << kind << int(SIGKILL) << RestartMs << ResumeMs;
    }
    QTest::newRow("PipeWire: terminated, away for long")
        << TServerKind::PipeWire << int(SIGTERM) << LongAbsenceMs << LongAbsenceResumeMs;
}

void LineInRealPathTest::serverRestartsDuringCapture()
{
    QFETCH(TServerKind, kind);
    QFETCH(int, signal);
    QFETCH(int, awayMs);
    QFETCH(int, resumeMs);
#ifndef VORLENA_SOUND_PULSE
    if (awayMs >= QtEngineRetryMs)
        QSKIP("Qt 6.4's PulseAudio engine, under the Qt Multimedia fallback, gives up on a server away for long");
    resumeMs = QtEngineRetryMs;
#endif
    const auto server = TestSoundServer::Make(kind, TConfiguration::PipeMicrophone);
    TestSoundServer& audio = *server;
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY(audio.WaitForRecordingStreams(1, AnswerTimeoutMs));
    auto microphone = std::make_unique<TestPipeWriter>(audio.FifoPath(), Ramp());
    QVERIFY(microphone->Start());
    QVERIFY(WaitForBlockOf(probe, Ramp(), *microphone, AnswerTimeoutMs, kind));

    QVERIFY(audio.Stop(signal));
    // The capture notices and waits; the last block stays.
    QTRY_COMPARE_WITH_TIMEOUT(probe.Status().value(5), QByteArray("1"), AnswerTimeoutMs);
    const std::vector<qint16> last = probe.Samples();
    QVERIFY(IsBlockOf(last, Ramp(), microphone->SamplesWritten(), Tolerance(kind)));
    QTest::qWait(awayMs);
    QCOMPARE(probe.Samples(), last);
    QCOMPARE(probe.Status().value(4), QByteArray("0")); // not failed: waiting
    microphone.reset();

    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    QElapsedTimer back;
    back.start();
    QVERIFY(audio.WaitForRecordingStreams(1, AnswerTimeoutMs));
    qInfo("stream back after %lld ms", back.elapsed());
    microphone = std::make_unique<TestPipeWriter>(audio.FifoPath(), Tone());
    QVERIFY(microphone->Start());
    QVERIFY2(WaitForBlockOf(probe, Tone(), *microphone, resumeMs + 1000, kind), Describe(probe.Samples()).constData());
    qInfo("recording again %lld ms after the server's return", back.elapsed());
    QVERIFY2(back.elapsed() <= resumeMs + BufferSamples * 1000 / 16000,
             qPrintable(QStringLiteral("%1 ms").arg(back.elapsed())));
    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QVERIFY2(probe.Quit(), probe.Ending().constData());
}

// The server itself ends the capture stream, or has none to give: with no
// device at all, when the only input is unplugged, when the stream is
// killed (a user's mixer, a patchbay or a session manager does that). The
// capture lives on, records from the default input again within ResumeMs
// of the stream's end or of an input being there, and the probe ends with
// code 0.
void LineInRealPathTest::serverEndsTheStream_data()
{
    AddServerColumn();
    QTest::addColumn<TConfiguration>("configuration");
    QTest::addColumn<int>("trigger");
    for (const TServerKind kind : {TServerKind::PulseAudio, TServerKind::PipeWire}) {
        QTest::addRow("%s: no devices at start", TestSoundServer::Name(kind))
            << kind << TConfiguration::NoDevices << int(NoDevicesAtStart);
        QTest::addRow("%s: the only input unplugged", TestSoundServer::Name(kind))
            << kind << TConfiguration::NoDevices << int(OnlyInputUnplugged);
        QTest::addRow("%s: stream killed", TestSoundServer::Name(kind))
            << kind << TConfiguration::PipeMicrophone << int(StreamKilled);
    }
}

void LineInRealPathTest::serverEndsTheStream()
{
#ifndef VORLENA_SOUND_PULSE
    QSKIP(FallbackFault);
#endif
    QFETCH(TServerKind, kind);
    QFETCH(TConfiguration, configuration);
    QFETCH(int, trigger);
    const auto server = TestSoundServer::Make(kind, configuration);
    TestSoundServer& audio = *server;
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    const QString microphoneName = audio.SourceName();
    const auto plugIn = [&] {
        return TestSoundServer::RetriedWhileSettling(
                   [&] { return audio.AddPipeMicrophone(microphoneName) == audio.FifoPath(); })
            && TestSoundServer::RetriedWhileSettling([&] { return audio.SetDefaultSource(microphoneName); });
    };
    if (trigger == OnlyInputUnplugged)
        QVERIFY(plugIn());
    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());

    if (trigger != NoDevicesAtStart) {
        QVERIFY2(audio.WaitForRecordingStreams(1, AnswerTimeoutMs), probe.Errors().constData());
        TestPipeWriter before(audio.FifoPath(), Ramp());
        QVERIFY(before.Start());
        QVERIFY2(WaitForBlockOf(probe, Ramp(), before, AnswerTimeoutMs, kind), Describe(probe.Samples()).constData());
        if (trigger == OnlyInputUnplugged)
            QVERIFY(audio.UnloadModule(QStringLiteral("module-pipe-source")));
        else
            QVERIFY(audio.KillStreams(TestSoundServer::Direction::Record, QStringLiteral("Vorlena")));
    }
    QElapsedTimer back;
    back.start();
    if (trigger != StreamKilled) {
        // The capture lives on while there is nothing to record from.
        QTest::qWait(1500);
        QCOMPARE(probe.Status().value(1), QByteArray("open"));
        QVERIFY(plugIn());
        back.restart();
    }
    TestPipeWriter microphone(audio.FifoPath(), Tone());
    QVERIFY(microphone.Start());
    QVERIFY2(WaitForBlockOf(probe, Tone(), microphone, ResumeMs + 1000, kind), Describe(probe.Samples()).constData());
    qInfo("recording again %lld ms after the stream ended or an input came", back.elapsed());
    QVERIFY2(back.elapsed() <= ResumeMs + BufferSamples * 1000 / 16000,
             qPrintable(QStringLiteral("%1 ms").arg(back.elapsed())));
    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QVERIFY2(probe.Quit(), probe.Ending().constData());
    const QByteArray errors = probe.Errors();
    QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
}

// A stalled server at start: Start returns at once and the probe answers;
// once the server goes on, its live sound is published.
void LineInRealPathTest::stalledServerAtStart_data()
{
    AddServerRows();
}

void LineInRealPathTest::stalledServerAtStart()
{
#ifndef VORLENA_SOUND_PULSE
    QSKIP(FallbackFault);
#endif
    QFETCH(TServerKind, kind);
    const auto server = TestSoundServer::Make(kind, TConfiguration::PipeMicrophone);
    TestSoundServer& audio = *server;
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    QVERIFY(audio.Pause());
    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QElapsedTimer started;
    started.start();
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY2(probe.Samples() == Silence(), probe.Errors().constData());
    QVERIFY2(started.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(started.elapsed())));
    QTest::qWait(500);
    QVERIFY(audio.Resume());
    QVERIFY(audio.WaitForRecordingStreams(1, StalledConnectMs));
    TestPipeWriter microphone(audio.FifoPath(), Tone());
    QVERIFY(microphone.Start());
    QVERIFY2(WaitForBlockOf(probe, Tone(), microphone, AnswerTimeoutMs, kind), Describe(probe.Samples()).constData());
    QVERIFY2(probe.Quit(), probe.Ending().constData());
}

// Ends of the capture in every order a desktop produces: 50 probes in all,
// each started, recording (or trying to), then told to quit while its
// server is alive, stalled, gone, or being killed at the same moment. Each
// must exit with code 0 in time, none may abort.
void LineInRealPathTest::teardownInEveryOrder_data()
{
    AddServerColumn();
    QTest::addColumn<int>("order");
    const char* const orders[] = {"server alive", "server stalled", "server gone", "server dying while stopping"};
    for (const TServerKind kind : {TServerKind::PulseAudio, TServerKind::PipeWire})
        for (int order = 0; order < 4; ++order)
            QTest::addRow("%s: %s", TestSoundServer::Name(kind), orders[order]) << kind << order;
}

void LineInRealPathTest::teardownInEveryOrder()
{
    QFETCH(TServerKind, kind);
    QFETCH(int, order);
    constexpr int Cycles = 13; // per order: 52 in all
    const auto server = TestSoundServer::Make(kind, TConfiguration::PipeMicrophone);
    TestSoundServer& audio = *server;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
        TProbe probe;
        QVERIFY(probe.Start(audio.Environment()));
        QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
        // Generous: a sanitizer build on a loaded machine connects slowly.
        QVERIFY2(audio.WaitForRecordingStreams(1, StalledConnectMs), probe.Errors().constData());
        switch (order) {
        case 1:
            QVERIFY(audio.Pause());
            break;
        case 2:
            QVERIFY(audio.Stop(SIGKILL));
            break;
        default:
            break;
        }
        if (order == 3) {
            probe.Send("quit");
            QVERIFY(audio.Stop(SIGKILL));
        }
        QVERIFY2(probe.Quit(), qPrintable(QStringLiteral("cycle %1: %2").arg(cycle).arg(probe.Ending())));
        if (order == 1)
            QVERIFY(audio.Resume());
    }
}

// Qt ends the program through exit() when its display goes away, capture
// still running: the process must end cleanly, not with the capture thread
// writing into buffers that exit() has already freed.
void LineInRealPathTest::exitWhileCapturing_data()
{
    AddServerRows();
}

void LineInRealPathTest::exitWhileCapturing()
{
    QFETCH(TServerKind, kind);
    constexpr int Cycles = 8;
    const auto server = TestSoundServer::Make(kind, TConfiguration::PipeMicrophone);
    TestSoundServer& audio = *server;
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        TProbe probe;
        QVERIFY(probe.Start(audio.Environment()));
        QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
        TestPipeWriter microphone(audio.FifoPath(), TestPipeWriter::Sine(1000, 10000));
        QVERIFY(microphone.Start());
        QVERIFY2(QTest::qWaitFor([&] { return probe.Samples() != Silence(); }, AnswerTimeoutMs),
                 probe.Errors().constData());
        const bool exited = probe.Exit();
        const QByteArray ending = probe.Ending();
        QVERIFY2(exited, qPrintable(QStringLiteral("cycle %1: %2").arg(cycle).arg(ending)));
        QVERIFY2(!ending.contains("Sanitizer") && !ending.contains("corrupted"), ending.constData());
    }
}

QTEST_GUILESS_MAIN(LineInRealPathTest)
#include "tst_linein_realpath.moc"
