#include "sound/MediaPlayer.h"
#include "testsupport/TestProcess.h"
#include "testsupport/TestSoundServer.h"
#include "testsupport/WavFixture.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Rate = 16000;        // Hz, the rate of the files and of the null sink
constexpr int FileSamples = 16000; // 1 s
constexpr int TimeoutMs = 10000;
#ifdef VORLENA_SOUND_PULSE
// The file plays to its last sample, and the position is the stream's clock.
constexpr int LostAtTheEnd = 0;     // samples
constexpr int PositionSlackMs = 50; // ms between the position and what the monitor has heard
#else
// The Qt GStreamer backend stops its stream at the end of the file before
// the sound server has played all it holds: the last 20-60 ms are lost
// (more on a busy machine); its position moves in steps of 100-256 ms.
constexpr int LostAtTheEnd = 1600;
constexpr int PositionSlackMs = 300;
#endif

// How sample i of a test file is stored: i + 1 as a 16-bit value, so every
// value tells where it came from and the idle null sink's zeros never look
// like the file, written in the file's own sample format.
enum class TSampleFormat { Pcm16, Pcm24, Float32, Extensible16 };

bool WriteRamp(const QString& path, TSampleFormat format)
{
    QByteArray data;
    for (int i = 0; i < FileSamples; ++i) {
        const qint16 value = qint16(i + 1);
        char bytes[4];
        switch (format) {
        case TSampleFormat::Pcm24:
            qToLittleEndian(std::uint8_t(0), bytes);
            qToLittleEndian(value, bytes + 1);
            data.append(bytes, 3);
            break;
        case TSampleFormat::Float32:
            qToLittleEndian(float(value) / 32768.0F, bytes);
            data.append(bytes, 4);
            break;
        default:
            qToLittleEndian(value, bytes);
            data.append(bytes, 2);
            break;
        }
    }
    TWavFixture wave;
    wave.rate(Rate).data(data);
    switch (format) {
    case TSampleFormat::Pcm24:
        wave.bits(24);
        break;
    case TSampleFormat::Float32:
        wave.bits(32).formatTag(3); // IEEE float
        break;
    case TSampleFormat::Extensible16:
        // Its size, the valid bits, the channel mask (front centre), then
        // the PCM sub-format GUID.
        wave.formatTag(0xFFFE).formatExtra(QByteArray::fromHex("16001000040000000100000000001000800000aa00389b71"));
        break;
    case TSampleFormat::Pcm16:
        break;
    }
    return wave.WriteTo(path);
}

std::vector<qint16> ReadSamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples(size_t(bytes.size()) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(quint8(bytes[int(2 * i)]) | (quint8(bytes[int(2 * i + 1)]) << 8));
    return samples;
}

// Makes this process a client of exactly the given environment's sound
// server. The player connects at its first use, so this comes first.
void Adopt(const QProcessEnvironment& environment)
{
    const QProcessEnvironment current = QProcessEnvironment::systemEnvironment();
    for (const QString& key : current.keys())
        if (!environment.contains(key))
            qunsetenv(key.toLocal8Bit().constData());
    for (const QString& key : environment.keys())
        qputenv(key.toLocal8Bit().constData(), environment.value(key).toLocal8Bit());
}

// Samples recorded so far that are not the null sink's silence.
qint64 HeardSamples(const QString& path)
{
    qint64 count = 0;
    for (const qint16 sample : ReadSamples(path))
        count += sample != 0 ? 1 : 0;
    return count;
}

// Waits until no more sound arrives in the recording for `quietMs`, at most
// `timeoutMs`: the tail of the sound passes through the server's and the
// recorder's buffers, later on a busy machine. A sound that never arrives
// still ends the wait, so what is missing shows in the checks after it.
void WaitUntilRecordingSettles(const QString& path, int quietMs = 500, int timeoutMs = 3000)
{
    const QDeadlineTimer deadline(timeoutMs);
    qint64 heard = HeardSamples(path);
    QElapsedTimer unchanged;
    unchanged.start();
    while (!deadline.hasExpired() && unchanged.elapsed() < quietMs) {
        QTest::qWait(50);
        const qint64 now = HeardSamples(path);
        if (now != heard) {
            heard = now;
            unchanged.restart();
        }
    }
}

// Records the server's default input (the null sink's monitor) into
// `recording` and waits until it does.
bool StartRecorder(QProcess& recorder, TestSoundServer& server, const QString& recording)
{
    recorder.setProcessEnvironment(server.Environment());
    recorder.setStandardOutputFile(recording);
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                    QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10"), QStringLiteral("-d"),
                    server.SourceName()});
    // The recorder's stream exists before sound flows through it: the null
    // sink's silence arriving shows it records.
    return recorder.waitForStarted() && server.WaitForRecordingStreams(1, TimeoutMs)
        && QTest::qWaitFor([&] { return QFileInfo(recording).size() > 0; }, TimeoutMs);
}

#ifdef VORLENA_SOUND_PULSE
// How the server ends playback: it goes, ends the stream, or has no output for it.
enum TPlaybackEnd {
    ServerGoneDuringPlayback,
    ServerGoneBeforePlay,
    NoDevicesAtStart,
    OnlyOutputUnplugged,
    StreamKilled
};
#endif

} // namespace

Q_DECLARE_METATYPE(TestSoundServer::Kind)
Q_DECLARE_METATYPE(TSampleFormat)

// The player against a private sound server whose null sink's monitor is
// the default input: what the player sends out must come back there.
class MediaPlayerRealPathTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    // The file's samples reach the sound server as they stand, whatever the
    // file's sample format, to the last one, while the player reports it is
    // playing and its position follows what the monitor has heard; then it
    // stops by itself at the end.
    void playsIntoTheSoundServer_data()
    {
        QTest::addColumn<TestSoundServer::Kind>("kind");
        QTest::addColumn<TSampleFormat>("format");
        QTest::addColumn<int>("tolerance"); // largest difference of a sample
        const auto pulseAudio = TestSoundServer::Kind::PulseAudio;
        QTest::newRow("PulseAudio: 16-bit") << pulseAudio << TSampleFormat::Pcm16 << 0;
        QTest::newRow("PulseAudio: 24-bit") << pulseAudio << TSampleFormat::Pcm24 << 0;
        QTest::newRow("PulseAudio: float") << pulseAudio << TSampleFormat::Float32 << 1;
        QTest::newRow("PulseAudio: extensible 16-bit") << pulseAudio << TSampleFormat::Extensible16 << 0;
        // PipeWire's graph runs at a rate of its own and resamples the file
        // and the monitor: the samples do not come back as they are (see below).
        QTest::newRow("PipeWire: 16-bit") << TestSoundServer::Kind::PipeWire << TSampleFormat::Pcm16 << -1;
        QTest::newRow("PipeWire: 24-bit") << TestSoundServer::Kind::PipeWire << TSampleFormat::Pcm24 << -1;
    }
    void playsIntoTheSoundServer()
    {
        QFETCH(TestSoundServer::Kind, kind);
        QFETCH(TSampleFormat, format);
        QFETCH(int, tolerance);
        const auto server = TestSoundServer::Make(kind, TestSoundServer::Configuration::Loopback);
        TMediaPlayer player;
        StartAndOpen(*server, player, format);
        if (QTest::currentTestFailed())
            return;
        const QString recording = FDir.filePath(QStringLiteral("recorded.raw"));
        QFile::remove(recording);

        QProcess recorder;
        QVERIFY(StartRecorder(recorder, *server, recording));

        QCOMPARE(player.Length(), qint64(1000));
        player.Play();
        QCOMPARE(player.Mode(), TMPModes::Playing);
        std::vector<qint64> distancesMs;
        while (player.Mode() == TMPModes::Playing) {
            const qint64 heardMs = HeardSamples(recording) * 1000 / Rate;
            const qint64 position = player.Position();
            if (heardMs > 0 && position < player.Length())
                distancesMs.push_back(std::abs(position - heardMs));
            QTest::qWait(20);
        }
        // The recorder itself runs late now and then on a loaded machine:
        // half the readings must be within the slack, all within four times it.
        QVERIFY(!distancesMs.empty());
        std::sort(distancesMs.begin(), distancesMs.end());
        const qint64 medianMs = distancesMs[distancesMs.size() / 2];
        qInfo("distance between the position and the monitor: median %lld ms, largest %lld ms", medianMs,
              distancesMs.back());
        QVERIFY2(medianMs <= PositionSlackMs, qPrintable(QStringLiteral("%1 ms").arg(medianMs)));
        QVERIFY2(distancesMs.back() <= 4 * PositionSlackMs,
                 qPrintable(QStringLiteral("%1 ms").arg(distancesMs.back())));
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        QCOMPARE(player.Position(), player.Length());
        player.Close();

        WaitUntilRecordingSettles(recording);
        QVERIFY(StopProcess(recorder));
        const std::vector<qint16> recorded = ReadSamples(recording);

        if (tolerance < 0) {
            // Resampled twice, ringing at both ends of the ramp, a few
            // samples dropped or doubled: only the amount can be checked.
            QVERIFY2(HeardSamples(recording) >= (FileSamples - LostAtTheEnd) * 99 / 100,
                     qPrintable(QString::number(HeardSamples(recording))));
            QVERIFY(server->Stop());
            return;
        }
        // Everything that arrived, in order: the file from its first sample on,
        // nothing lost, repeated or reordered, without a gap.
        std::vector<qint16> played;
        for (const qint16 sample : recorded)
            if (sample != 0)
                played.push_back(sample);
        QVERIFY2(int(played.size()) >= FileSamples - LostAtTheEnd,
                 qPrintable(QStringLiteral("%1 of %2 samples, from %3 to %4")
                                .arg(played.size())
                                .arg(FileSamples)
                                .arg(played.empty() ? 0 : played.front())
                                .arg(played.empty() ? 0 : played.back())));
        for (size_t i = 0; i < played.size(); ++i)
            QVERIFY2(std::abs(played[i] - int(i + 1)) <= tolerance,
                     qPrintable(QStringLiteral("sample %1 is %2").arg(i).arg(played[i])));
        if (LostAtTheEnd == 0)
            QVERIFY2(std::abs(played.back() - FileSamples) <= tolerance, "the last sample did not arrive");
        QVERIFY(server->Stop());
    }

#ifdef VORLENA_SOUND_PULSE
    // The server goes, during playback or before Play, or itself ends the
    // playback stream or has no output for it: no devices at start, the
    // only output unplugged, the stream killed (a user's mixer or a
    // patchbay does that). The player stops where the sound was (rather
    // than wait as "playing" for a server or a stream that is not there;
    // PipeWire moves the stream to its "auto_null" sink instead, where it
    // plays on) and the program carries on; with the server or an output
    // back, Play goes on from there.
    void serverEndsPlayback_data()
    {
        QTest::addColumn<TestSoundServer::Kind>("kind");
        QTest::addColumn<int>("end");
        QTest::addColumn<qint64>("earliestStopMs");
        QTest::addColumn<qint64>("latestStopMs");
        for (const auto kind : {TestSoundServer::Kind::PulseAudio, TestSoundServer::Kind::PipeWire}) {
            const char* name = TestSoundServer::Name(kind);
            // Where PipeWire plays on into "auto_null", the file ends normally.
            const qint64 playsOn = kind == TestSoundServer::Kind::PipeWire ? 1000 : -1;
            QTest::addRow("%s: server gone during playback", name)
                << kind << int(ServerGoneDuringPlayback) << 300LL << 999LL;
            QTest::addRow("%s: server gone before Play", name) << kind << int(ServerGoneBeforePlay) << 0LL << 0LL;
            QTest::addRow("%s: no devices at start", name)
                << kind << int(NoDevicesAtStart) << 0LL << std::max<qint64>(playsOn, 0);
            QTest::addRow("%s: the only output unplugged", name)
                << kind << int(OnlyOutputUnplugged) << 300LL << std::max<qint64>(playsOn, 999);
            QTest::addRow("%s: stream killed", name) << kind << int(StreamKilled) << 300LL << 999LL;
        }
    }
    void serverEndsPlayback()
    {
        QFETCH(TestSoundServer::Kind, kind);
        QFETCH(int, end);
        QFETCH(qint64, earliestStopMs);
        QFETCH(qint64, latestStopMs);
        const auto server = TestSoundServer::Make(kind,
                                                  end == NoDevicesAtStart ? TestSoundServer::Configuration::NoDevices
                                                                          : TestSoundServer::Configuration::Loopback);
        TMediaPlayer player;
        StartAndOpen(*server, player, TSampleFormat::Pcm16);
        if (QTest::currentTestFailed())
            return;
        if (end == ServerGoneBeforePlay)
            QVERIFY(server->Stop());
        player.Play();
        if (end != ServerGoneBeforePlay && end != NoDevicesAtStart) {
            QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 300, TimeoutMs);
            if (end == ServerGoneDuringPlayback)
                QVERIFY(server->Stop(SIGKILL));
            else if (end == OnlyOutputUnplugged)
                QVERIFY(server->UnloadModule(QStringLiteral("module-null-sink")));
            else
                QVERIFY(server->KillStreams(TestSoundServer::Direction::Playback, QStringLiteral("Vorlena")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), TMPModes::Stopped, TimeoutMs);
        const qint64 stoppedAt = player.Position();
        QVERIFY2(stoppedAt >= earliestStopMs && stoppedAt <= latestStopMs,
                 qPrintable(QStringLiteral("stopped at %1 ms").arg(stoppedAt)));

        if (end == ServerGoneDuringPlayback || end == ServerGoneBeforePlay)
            QVERIFY2(server->Start(), qPrintable(server->ErrorString()));
        else if (end != StreamKilled)
            QVERIFY(server->AddNullSink());
        player.Play();
        QCOMPARE(player.Mode(), TMPModes::Playing);
        QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), TMPModes::Stopped, TimeoutMs);
        QCOMPARE(player.Position(), player.Length());
    }

    // Stop within milliseconds of Play, while the stream is still being
    // made: it holds. Nothing more is heard than the position says, the
    // player stays stopped there, and Play then plays the rest.
    void stopRightAfterPlay_data()
    {
        QTest::addColumn<TestSoundServer::Kind>("kind");
        QTest::addColumn<int>("delayMs");
        for (const auto kind : {TestSoundServer::Kind::PulseAudio, TestSoundServer::Kind::PipeWire})
            for (const int delayMs : {0, 1, 2, 5, 8})
                QTest::addRow("%s: %d ms", TestSoundServer::Name(kind), delayMs) << kind << delayMs;
    }
    void stopRightAfterPlay()
    {
        QFETCH(TestSoundServer::Kind, kind);
        QFETCH(int, delayMs);
        const auto server = TestSoundServer::Make(kind, TestSoundServer::Configuration::Loopback);
        TMediaPlayer player;
        StartAndOpen(*server, player, TSampleFormat::Pcm16);
        if (QTest::currentTestFailed())
            return;
        // Connected first, as when a file has been played before: the
        // stream is made at Play.
        player.Play();
        player.Stop();
        QTest::qWait(200);
        const QString recording = FDir.filePath(QStringLiteral("recorded.raw"));
        QFile::remove(recording);
        QProcess recorder;
        QVERIFY(StartRecorder(recorder, *server, recording));
        player.Play();
        QTest::qSleep(delayMs);
        player.Stop();
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        const qint64 stoppedAt = player.Position();
        QTest::qWait(1500);
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        QCOMPARE(player.Position(), stoppedAt);
        WaitUntilRecordingSettles(recording);
        const qint64 heardMs = HeardSamples(recording) * 1000 / Rate;
        QVERIFY2(heardMs <= stoppedAt + PositionSlackMs,
                 qPrintable(QStringLiteral("%1 ms heard after a stop at %2 ms").arg(heardMs).arg(stoppedAt)));

        player.Play();
        QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), TMPModes::Stopped, TimeoutMs);
        QCOMPARE(player.Position(), player.Length());
        QVERIFY(StopProcess(recorder));
    }

    // A stalled server holds up neither Open, Play nor Stop, and Stop ends
    // the wait for it.
    void stalledServerHoldsNothingUp_data()
    {
        QTest::addColumn<TestSoundServer::Kind>("kind");
        QTest::newRow("PulseAudio") << TestSoundServer::Kind::PulseAudio;
        QTest::newRow("PipeWire") << TestSoundServer::Kind::PipeWire;
    }
    void stalledServerHoldsNothingUp()
    {
        QFETCH(TestSoundServer::Kind, kind);
        const auto server = TestSoundServer::Make(kind, TestSoundServer::Configuration::Loopback);
        const QString wave = StartAndWriteRamp(*server, TSampleFormat::Pcm16);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(server->Pause());
        QElapsedTimer elapsed;
        elapsed.start();
        {
            TMediaPlayer player;
            player.SetFileName(wave);
            player.Open();
            player.Play();
            QCOMPARE(player.Position(), qint64(0));
            player.Stop();
            QCOMPARE(player.Mode(), TMPModes::Stopped);
            player.Close();
        }
        QVERIFY2(elapsed.elapsed() < 500, qPrintable(QStringLiteral("%1 ms").arg(elapsed.elapsed())));
        QVERIFY(server->Resume());
    }
#endif

private:
    // Starts `server`, makes this process its client and writes the ramp
    // file; returns the file's path. A failure fails the test.
    QString StartAndWriteRamp(TestSoundServer& server, TSampleFormat format)
    {
        const QString wave = FDir.filePath(QStringLiteral("ramp.wav"));
        [&] {
            QVERIFY2(server.Start(), qPrintable(server.ErrorString()));
            Adopt(server.Environment());
            QVERIFY(WriteRamp(wave, format));
        }();
        return wave;
    }

    // StartAndWriteRamp, then opens the file in `player`.
    void StartAndOpen(TestSoundServer& server, TMediaPlayer& player, TSampleFormat format)
    {
        const QString wave = StartAndWriteRamp(server, format);
        if (QTest::currentTestFailed())
            return;
        player.SetFileName(wave);
        player.Open();
    }

    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(MediaPlayerRealPathTest)
#include "tst_mediaplayer_realpath.moc"
