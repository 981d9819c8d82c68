// The capture component as the program runs it, in a process of its own
// (linein_probe), recording from a private PulseAudio whose microphone the
// test feeds: the published blocks must be exactly the fed samples; without
// a sound server, or when the server dies, it must keep running and stop
// promptly.
#include "testsupport/testsupport.h"

#include <QDeadlineTimer>
#include <QTest>

#include <set>
#include <vector>

namespace {

constexpr int BlockSamples = 512;
constexpr int BufferSamples = 2048;
constexpr int AnswerTimeoutMs = 5000;   // ms; a probe that needs longer hangs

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

    // The answer line to `command`, empty when none comes in time.
    QByteArray Ask(const QByteArray& command)
    {
        FProcess.write(command + '\n');
        const QDeadlineTimer deadline(AnswerTimeoutMs);
        while (!FProcess.canReadLine()) {
            if (deadline.hasExpired() || !FProcess.waitForReadyRead(int(deadline.remainingTime())))
                return QByteArray();
        }
        return FProcess.readLine().trimmed();
    }

    // LineInSamples as the probe copied them; empty on a bad answer.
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
        return FProcess.waitForFinished(AnswerTimeoutMs) && FProcess.exitStatus() == QProcess::NormalExit
            && FProcess.exitCode() == 0;
    }
    // How the probe ended, for a failed Quit.
    QByteArray Ending()
    {
        if (FProcess.state() != QProcess::NotRunning)
            return "still running; stderr: " + Errors();
        return (FProcess.exitStatus() == QProcess::NormalExit ? "exit code " : "crashed, signal ")
            + QByteArray::number(FProcess.exitCode()) + "; stderr: " + Errors();
    }

    QByteArray Errors() { return FProcess.readAllStandardError(); }

private:
    QProcess FProcess;
};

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

class LineInRealPathTest : public QObject
{
    Q_OBJECT

private slots:
    void publishesExactlyTheFedSamples_data();
    void publishesExactlyTheFedSamples();
    void withoutSoundServerStaysSilent();
    void serverDyingDuringCapture_data();
    void serverDyingDuringCapture();
};

void LineInRealPathTest::publishesExactlyTheFedSamples_data()
{
    QTest::addColumn<TSampleFunction>("signal");
    QTest::addColumn<int>("distinctBlocks");   // how many different blocks to wait for
    QTest::newRow("ramp") << TestPipeWriter::Ramp() << 4;
    QTest::newRow("sine 440 Hz, amplitude 10000") << TestPipeWriter::Sine(440, 10000) << 3;
    // Every buffer of a 1000 Hz sine starts at the same phase: one block.
    QTest::newRow("sine 1000 Hz, amplitude 10000") << TestPipeWriter::Sine(1000, 10000) << 1;
    QTest::newRow("full-scale square")
        << TSampleFunction([](qint64 n) { return n % 10 < 5 ? qint16(-32768) : qint16(32767); }) << 1;
}

void LineInRealPathTest::publishesExactlyTheFedSamples()
{
    QFETCH(TSampleFunction, signal);
    QFETCH(int, distinctBlocks);
    TestPulseAudio audio(TestPulseAudio::Configuration::PipeMicrophone);
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY2(audio.WaitForRecordingStreams(1, AnswerTimeoutMs), probe.Errors().constData());
    // Nothing fed yet, so nothing recorded.
    QVERIFY2(probe.Samples() == Silence(), probe.Errors().constData());

    // Fed from now on: sample 0 is the first the capture receives.
    TestPipeWriter microphone(audio.FifoPath(), signal);
    QVERIFY(microphone.Start());
    std::set<std::vector<qint16>> seen;
    const QDeadlineTimer deadline(10000);
    while (int(seen.size()) < distinctBlocks && !deadline.hasExpired()) {
        const std::vector<qint16> block = probe.Samples();
        QCOMPARE(block.size(), size_t(BlockSamples));
        if (block != Silence()) {
            const qint64 buffers = microphone.SamplesWritten() / BufferSamples + 1;
            QVERIFY2(BufferNumber(block, signal, buffers) >= 0, Describe(block).constData());
            seen.insert(block);
        }
        QTest::qWait(40);
    }
    QCOMPARE(int(seen.size()), distinctBlocks);

    const QList<QByteArray> status = probe.Status();
    QCOMPARE(status.size(), 5);
    QVERIFY(status.at(2).toLongLong() >= 4096);
    QCOMPARE(status.at(3), QByteArray("0"));   // no byte was lost
    QCOMPARE(status.at(4), QByteArray("0"));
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
    QCOMPARE(probe.Status().at(1), QByteArray("closed"));
    QTest::qWait(300);
    QCOMPARE(probe.Samples(), Silence());
    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY2(probe.Quit(), probe.Ending().constData());
}

void LineInRealPathTest::serverDyingDuringCapture_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("terminated") << int(SIGTERM);
    QTest::newRow("killed") << int(SIGKILL);
}

void LineInRealPathTest::serverDyingDuringCapture()
{
    QFETCH(int, signal);
    TestPulseAudio audio(TestPulseAudio::Configuration::PipeMicrophone);
    QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
    TProbe probe;
    QVERIFY(probe.Start(audio.Environment()));
    QVERIFY2(probe.Ask("start") == "started", probe.Errors().constData());
    QVERIFY(audio.WaitForRecordingStreams(1, AnswerTimeoutMs));
    TestPipeWriter microphone(audio.FifoPath(), TestPipeWriter::Ramp());
    QVERIFY(microphone.Start());
    QTRY_VERIFY_WITH_TIMEOUT(probe.Samples() != Silence(), 5000);

    QVERIFY(audio.Stop(signal));
    // The capture notices and stops delivering; the last block stays.
    QTRY_COMPARE_WITH_TIMEOUT(probe.Status().value(4), QByteArray("1"), 5000);
    const std::vector<qint16> last = probe.Samples();
    QVERIFY(BufferNumber(last, TestPipeWriter::Ramp(), microphone.SamplesWritten() / BufferSamples + 1) >= 0);
    QTest::qWait(300);
    QCOMPARE(probe.Samples(), last);

    QCOMPARE(probe.Ask("stop"), QByteArray("stopped"));
    QVERIFY2(probe.Quit(), probe.Ending().constData());
}

QTEST_GUILESS_MAIN(LineInRealPathTest)
#include "tst_linein_realpath.moc"
