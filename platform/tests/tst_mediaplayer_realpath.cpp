#include "platform/MediaPlayer.h"
#include "testsupport/TestProcess.h"
#include "testsupport/TestPulseAudio.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

constexpr int Rate = 16000;        // Hz, the rate of the file and of the null sink
constexpr int FileSamples = 16000; // 1 s
constexpr int TimeoutMs = 10000;
// The Qt GStreamer backend stops its stream at the end of the file before
// the sound server has played all it holds: the last 20-60 ms are lost
// (more on a busy machine).
constexpr int LostAtTheEnd = 1600; // samples, 100 ms

// Sample i of the file is i + 1: every value tells where it came from, and
// the silence of the idle null sink (zeros) never looks like the file.
bool WriteRamp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = FileSamples * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(Rate) << quint32(Rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < FileSamples; ++i)
        out << qint16(i + 1);
    return out.status() == QDataStream::Ok;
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

} // namespace

// The player against a private PulseAudio whose null sink's monitor is the
// default input: what the player sends out must come back there.
class MediaPlayerRealPathTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY2(FPulse.Start(), qPrintable(FPulse.ErrorString()));
        Adopt(FPulse.Environment());
        QVERIFY(WriteRamp(FDir.filePath(QStringLiteral("16000-1-16.wav"))));
    }

    void cleanupTestCase() { QVERIFY(FPulse.Stop()); }

    // The file's samples reach the sound server as they stand, while the
    // player reports it is playing; then it stops by itself.
    void playsIntoTheSoundServer()
    {
        QProcess recorder;
        recorder.setProcessEnvironment(FPulse.Environment());
        recorder.setStandardOutputFile(FDir.filePath(QStringLiteral("recorded.raw")));
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                        QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), FPulse.SourceName()});
        QVERIFY(recorder.waitForStarted());
        QVERIFY(FPulse.WaitForRecordingStreams(1, TimeoutMs));

        TMediaPlayer player;
        player.SetFileName(FDir.filePath(QStringLiteral("16000-1-16.wav")));
        player.Open();
        QCOMPARE(player.Length(), qint64(1000));
        player.Play();
        QCOMPARE(player.Mode(), TMPModes::Playing);
        QByteArray streams;
        QTRY_VERIFY_WITH_TIMEOUT(FPulse.Pactl({QStringLiteral("list"), QStringLiteral("short"),
                                               QStringLiteral("sink-inputs")}, &streams)
                                     && !streams.trimmed().isEmpty(),
                                 TimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), TMPModes::Stopped, TimeoutMs);
        QCOMPARE(player.Position(), player.Length());
        player.Close();

        QTest::qWait(300); // the tail of the sound through the server's buffers
        QVERIFY(StopProcess(recorder));
        const std::vector<qint16> recorded = ReadSamples(FDir.filePath(QStringLiteral("recorded.raw")));

        // Everything that arrived, in order: the file from its first sample on,
        // nothing lost, repeated or reordered, without a gap up to the lost end.
        std::vector<qint16> played;
        size_t firstAt = 0;
        for (size_t i = 0; i < recorded.size(); ++i) {
            if (recorded[i] == 0)
                continue;
            if (played.empty())
                firstAt = i;
            played.push_back(recorded[i]);
        }
        QVERIFY2(int(played.size()) >= FileSamples - LostAtTheEnd,
                 qPrintable(QStringLiteral("%1 of %2 samples").arg(played.size()).arg(FileSamples)));
        for (size_t i = 0; i < played.size(); ++i)
            QVERIFY2(played[i] == qint16(i + 1),
                     qPrintable(QStringLiteral("sample %1 is %2").arg(i).arg(played[i])));
        const size_t body = size_t(FileSamples - LostAtTheEnd);
        QCOMPARE(recorded[firstAt + body - 1], qint16(body));
    }

private:
    QTemporaryDir FDir;
    TestPulseAudio FPulse{TestPulseAudio::Configuration::Loopback};
};

QTEST_GUILESS_MAIN(MediaPlayerRealPathTest)
#include "tst_mediaplayer_realpath.moc"
