// The capture component's buffer logic against a scripted wave-input source:
// buffers handed back in turn, the published block, the start-up state, the
// notifications that must change nothing, and stopping while the capture
// side is busy.
#include "LineIn/LineIn.h"

#include "sound/tests/ScriptedSource.h"

#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr qint16 Sentinel = 0x7EEE; // fills the samples that must never be published

std::vector<qint16> Published()
{
    const TLiveBlock::TSamples samples = LiveBlock.Latest().Samples;
    return {samples.begin(), samples.end()};
}

quint64 PublishedCount()
{
    return LiveBlock.Latest().Count;
}

void Publish(qint16 value)
{
    TLiveBlock::TSamples samples;
    samples.fill(value);
    LiveBlock.Publish(samples);
}

// A full 2048-sample buffer: `head` first, Sentinel after it.
QByteArray FullBuffer(const std::vector<qint16>& head)
{
    std::vector<qint16> samples(WaveBufferBytes / 2, Sentinel);
    std::copy(head.begin(), head.end(), samples.begin());
    return SampleBytes(samples);
}

std::vector<qint16> Block(int first)
{
    std::vector<qint16> block(LineInBlockSamples);
    for (int i = 0; i < LineInBlockSamples; ++i)
        block[size_t(i)] = qint16(first + i);
    return block;
}

std::vector<qint16> BufferHead(int index)
{
    const auto* data = reinterpret_cast<const uchar*>(WaveBuffers[size_t(index)].get());
    std::vector<qint16> head(LineInBlockSamples);
    for (int i = 0; i < LineInBlockSamples; ++i)
        head[size_t(i)] = qFromLittleEndian<qint16>(data + 2 * i);
    return head;
}

} // namespace

class LineInTest : public QObject
{
    Q_OBJECT

private:
    TLineIn LineIn1;

private slots:
    void init();
    void cleanup();
    void startQueuesBufferZeroOnly();
    void buffersAlternate_data();
    void buffersAlternate();
    void samplesPassUnchanged_data();
    void samplesPassUnchanged();
    void otherMessagesAndForeignHeadersChangeNothing_data();
    void otherMessagesAndForeignHeadersChangeNothing();
    void notificationsWhileStoppingChangeNothing();
    void withoutInputNothingIsPublished_data();
    void withoutInputNothingIsPublished();
    void startAndStopInAnyOrder();
    void stopWaitsForHandlingUnderWay();
    void readerNeverSeesMixedBlock();
};

void LineInTest::init()
{
    TScriptedSource::Install();
    TScriptedSource::DeviceAvailable = true;
    TScriptedSource::StartSucceeds = true;
    Publish(0);
}

void LineInTest::cleanup()
{
    LineIn1.Stop();
    QCOMPARE(WaveInHandle, nullptr);
    QCOMPARE(TScriptedSource::Live, 0);
    SetWaveInSourceFactory({});
}

void LineInTest::startQueuesBufferZeroOnly()
{
    LineIn1.Start();
    QVERIFY(TScriptedSource::Latest);
    QCOMPARE(TScriptedSource::Latest->Starts, 1);
    QVERIFY(WaveInHandle);
    QCOMPARE(WaveFormat.FormatTag, quint16(1));
    QCOMPARE(WaveFormat.Channels, quint16(1));
    QCOMPARE(WaveFormat.SamplesPerSec, quint32(16000));
    QCOMPARE(WaveFormat.AvgBytesPerSec, quint32(32000));
    QCOMPARE(WaveFormat.BlockAlign, quint16(2));
    QCOMPARE(WaveFormat.BitsPerSample, quint16(16));
    QCOMPARE(WaveFormat.ExtraSize, quint16(0));
    QCOMPARE(NextBuffer, qint16(1));
    QVERIFY(!Stopping);
    for (int i = 0; i < WaveBufferCount; ++i) {
        QVERIFY(WaveBuffers[size_t(i)]);
        QCOMPARE(static_cast<void*>(WaveHeaders[size_t(i)].Data), static_cast<void*>(WaveBuffers[size_t(i)].get()));
        QCOMPARE(WaveHeaders[size_t(i)].BufferLength, quint32(4096));
        QCOMPARE(WaveHeaders[size_t(i)].User, quintptr(i));
        QCOMPARE(WaveHeaders[size_t(i)].Loops, quint32(0));
        QCOMPARE(WaveHeaders[size_t(i)].Reserved, quintptr(0));
    }
    QCOMPARE(WaveHeaders[0].Flags, WaveHeaderPrepared | WaveHeaderInQueue);
    QCOMPARE(WaveHeaders[1].Flags, quint32(0));
    QCOMPARE(WaveInHandle->Status().QueuedBuffers, 1);
    // Nothing has come back yet.
    QCOMPARE(Published(), std::vector<qint16>(LineInBlockSamples, 0));
}

void LineInTest::buffersAlternate_data()
{
    QTest::addColumn<qsizetype>("chunk");
    QTest::newRow("whole buffers") << qsizetype(4096);
    QTest::newRow("640-byte chunks") << qsizetype(640);
    QTest::newRow("128-byte chunks") << qsizetype(128);
    QTest::newRow("odd chunks splitting samples") << qsizetype(333);
}

void LineInTest::buffersAlternate()
{
    QFETCH(qsizetype, chunk);
    LineIn1.Start();
    const quint64 countBefore = PublishedCount();
    for (int round = 0; round < 6; ++round) {
        const int index = round % 2;
        const std::vector<qint16> block = Block(1 + 1000 * round);
        TScriptedSource::Latest->Deliver(FullBuffer(block), chunk);

        // The block of round r comes from buffer r mod 2, which is next in line.
        QCOMPARE(BufferHead(index), block);
        QCOMPARE(Published(), block);
        QCOMPARE(PublishedCount(), countBefore + quint64(round) + 1);
        QCOMPARE(NextBuffer, qint16(index));
        QCOMPARE(WaveHeaders[size_t(index)].Flags & (WaveHeaderPrepared | WaveHeaderInQueue), quint32(0));
        QCOMPARE(WaveHeaders[size_t(1 - index)].Flags, WaveHeaderPrepared | WaveHeaderInQueue);
        QCOMPARE(WaveInHandle->Status().QueuedBuffers, 1);
    }
    const TWaveInStatus status = WaveInHandle->Status();
    QCOMPARE(status.BytesCaptured, quint64(6 * 4096));
    QCOMPARE(status.BytesDropped, quint64(0));
}

void LineInTest::samplesPassUnchanged_data()
{
    QTest::addColumn<std::vector<qint16>>("block");
    QTest::newRow("1 to 512") << Block(1);
    std::vector<qint16> extremes(LineInBlockSamples);
    for (size_t i = 0; i < extremes.size(); ++i)
        extremes[i] = i % 2 ? qint16(32767) : qint16(-32768);
    QTest::newRow("-32768 and 32767") << extremes;
    QTest::newRow("all -1") << std::vector<qint16>(LineInBlockSamples, -1);
    std::vector<qint16> bytes(LineInBlockSamples);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = qint16(i % 2 ? 0x00FF : 0x0100); // a byte swap would show
    QTest::newRow("byte order") << bytes;
}

void LineInTest::samplesPassUnchanged()
{
    QFETCH(std::vector<qint16>, block);
    LineIn1.Start();
    const quint64 countBefore = PublishedCount();
    TScriptedSource::Latest->Deliver(FullBuffer(block));
    QCOMPARE(Published(), block);
    // The same samples again are a new block all the same.
    TScriptedSource::Latest->Deliver(FullBuffer(block));
    QCOMPARE(Published(), block);
    QCOMPARE(PublishedCount(), countBefore + 2);
}

void LineInTest::otherMessagesAndForeignHeadersChangeNothing_data()
{
    QTest::addColumn<quintptr>("message");
    QTest::addColumn<int>("header"); // 0, 1: WaveHeaders[i]; -1: null; 2: a header of user value 7
    QTest::newRow("device opened") << WimOpen << 0;
    QTest::newRow("device closed") << WimClose << 1;
    QTest::newRow("unknown message") << quintptr(0x3C1) << 0;
    QTest::newRow("data without header") << WimData << -1;
    QTest::newRow("data with a foreign header") << WimData << 2;
}

void LineInTest::otherMessagesAndForeignHeadersChangeNothing()
{
    QFETCH(quintptr, message);
    QFETCH(int, header);
    LineIn1.Start();
    TScriptedSource::Latest->Deliver(FullBuffer(Block(100)));
    TWaveHeader foreign;
    foreign.User = 7;
    const quintptr param = header < 0 ? 0
        : header == 2                 ? reinterpret_cast<quintptr>(&foreign)
                                      : reinterpret_cast<quintptr>(&WaveHeaders[size_t(header)]);
    const quint32 flags0 = WaveHeaders[0].Flags;
    const quint32 flags1 = WaveHeaders[1].Flags;
    const quint64 count = PublishedCount();

    WaveInHandle->Notify(message, param);

    QCOMPARE(Published(), Block(100));
    QCOMPARE(PublishedCount(), count);
    QCOMPARE(NextBuffer, qint16(0));
    QCOMPARE(WaveHeaders[0].Flags, flags0);
    QCOMPARE(WaveHeaders[1].Flags, flags1);
    QCOMPARE(WaveInHandle->Status().QueuedBuffers, 1);
    // Capture carries on as before.
    TScriptedSource::Latest->Deliver(FullBuffer(Block(200)));
    QCOMPARE(Published(), Block(200));
}

void LineInTest::notificationsWhileStoppingChangeNothing()
{
    LineIn1.Start();
    TScriptedSource::Latest->Deliver(FullBuffer(Block(1)));
    const quint64 count = PublishedCount();
    // Half a buffer is recorded; the reset hands it back. A buffer that
    // fills up during the stop is handed back as a normal notification.
    TScriptedSource::Latest->Deliver(FullBuffer(Block(5000)).left(2000));
    TScriptedSource::Latest->DeliverOnStop = FullBuffer(Block(9000));

    LineIn1.Stop();

    QVERIFY(Stopping);
    QCOMPARE(Published(), Block(1));
    QCOMPARE(PublishedCount(), count);
    QCOMPARE(WaveInHandle, nullptr);
    QCOMPARE(TScriptedSource::Live, 0);
    for (int i = 0; i < WaveBufferCount; ++i) {
        QVERIFY(!WaveBuffers[size_t(i)]);
        QCOMPARE(WaveHeaders[size_t(i)].Flags & (WaveHeaderPrepared | WaveHeaderInQueue), quint32(0));
    }
}

void LineInTest::withoutInputNothingIsPublished_data()
{
    QTest::addColumn<bool>("deviceAvailable");
    QTest::addColumn<bool>("startSucceeds");
    QTest::newRow("no input device") << false << true;
    QTest::newRow("device refuses to start") << true << false;
}

void LineInTest::withoutInputNothingIsPublished()
{
    QFETCH(bool, deviceAvailable);
    QFETCH(bool, startSucceeds);
    TScriptedSource::DeviceAvailable = deviceAvailable;
    TScriptedSource::StartSucceeds = startSucceeds;
    const quint64 count = PublishedCount();
    LineIn1.Start();
    QCOMPARE(WaveInHandle != nullptr, deviceAvailable);
    QVERIFY(WaveBuffers[0] && WaveBuffers[1]);
    QCOMPARE(Published(), std::vector<qint16>(LineInBlockSamples, 0));
    LineIn1.Stop();
    QVERIFY(!WaveBuffers[0] && !WaveBuffers[1]);
    QCOMPARE(TScriptedSource::Live, 0);
    QCOMPARE(Published(), std::vector<qint16>(LineInBlockSamples, 0));
    QCOMPARE(PublishedCount(), count);
}

void LineInTest::startAndStopInAnyOrder()
{
    // Stop without Start, twice.
    LineIn1.Stop();
    LineIn1.Stop();
    QCOMPARE(WaveInHandle, nullptr);

    // Start twice: the first capture is stopped, never two at once.
    LineIn1.Start();
    TScriptedSource::Latest->Deliver(FullBuffer(Block(1)));
    LineIn1.Start();
    QCOMPARE(TScriptedSource::Live, 1);
    QCOMPARE(NextBuffer, qint16(1));
    QCOMPARE(Published(), Block(1)); // the last block stays until a new one comes

    // Repeated cycles each capture afresh, starting with buffer 0.
    for (int cycle = 0; cycle < 3; ++cycle) {
        TScriptedSource::Latest->Deliver(FullBuffer(Block(10 * cycle)));
        QCOMPARE(Published(), Block(10 * cycle));
        QCOMPARE(NextBuffer, qint16(0));
        LineIn1.Stop();
        QCOMPARE(TScriptedSource::Live, 0);
        QVERIFY(!WaveBuffers[0]);
        LineIn1.Start();
    }
    {
        TLineIn second;
        second.Start();
        QCOMPARE(TScriptedSource::Live, 1);
    }
    // A component destroyed while capturing stops the capture.
    QCOMPARE(TScriptedSource::Live, 0);
    QCOMPARE(WaveInHandle, nullptr);
}

void LineInTest::stopWaitsForHandlingUnderWay()
{
    LineIn1.Start();
    TScriptedSource* source = TScriptedSource::Latest;
    std::thread capture;
    std::thread window;
    std::atomic<bool> stopped{false};
    {
        // Holding the lock as a reader does keeps the capture side inside
        // its handling, at the copy of the block. The card goes on with a
        // second buffer after that handling, still inside one delivery.
        std::unique_lock reader(LiveBlock.LineInLock);
        capture = std::thread([source] { source->Deliver(FullBuffer(Block(42)) + FullBuffer(Block(43))); });
        // Buffer 0 came back full and buffer 1 is queued: the handling is
        // past its first steps, under way.
        QTRY_VERIFY([source] {
            const TWaveInStatus status = source->Device().Status();
            return status.BytesCaptured == 4096 && status.QueuedBuffers == 1;
        }());
        window = std::thread([this, &stopped] {
            LineIn1.Stop();
            stopped = true;
        });
        QTest::qWait(100);
        // Stop must not release buffer 0 while the handling copies from it.
        QVERIFY(!stopped);
        QVERIFY(WaveBuffers[0]);
    }
    capture.join();
    window.join();
    QVERIFY(stopped);
    QVERIFY(!WaveBuffers[0]);
    QCOMPARE(Published(), Block(42));
}

void LineInTest::readerNeverSeesMixedBlock()
{
    LineIn1.Start();
    const quint64 countBefore = PublishedCount();
    // Each buffer's block holds one value throughout; a reader copying under
    // the lock must never see two of them at once, nor a block with the
    // count of another.
    TScriptedSource::Latest->StartFeeding(
        [](int i) { return FullBuffer(std::vector<qint16>(LineInBlockSamples, qint16(1 + i % 30000))); });
    int changes = 0;
    qint16 previous = 0;
    const QDeadlineTimer deadline(5000);
    while (changes < 200 && !deadline.hasExpired()) {
        const TLiveBlock::TCopy latest = LiveBlock.Latest();
        const TLiveBlock::TSamples& block = latest.Samples;
        QVERIFY(std::all_of(block.begin(), block.end(), [&](qint16 v) { return v == block.front(); }));
        // Block i of the feeder is the (i + 1)th published since the start.
        if (latest.Count > countBefore)
            QCOMPARE(block.front(), qint16(1 + (latest.Count - countBefore - 1) % 30000));
        if (block.front() != previous)
            ++changes;
        previous = block.front();
    }
    QCOMPARE(changes, 200);
    // Stopped while buffers keep coming.
    LineIn1.Stop();
    const std::vector<qint16> last = Published();
    QVERIFY(std::all_of(last.begin(), last.end(), [&](qint16 v) { return v == last.front(); }));
}

QTEST_GUILESS_MAIN(LineInTest)
#include "tst_linein.moc"
