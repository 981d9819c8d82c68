// The wave-input layer's own rules, with a scripted source in place of the
// sound card: buffers filled in queue order across any chunk sizes, each
// full one handed back, reset handing back the rest, and the header rules.
#include "sound/tests/ScriptedSource.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The header is kept as a pointer, not a copy: tests compare it with the address of their own
// buffer's header, and fields read through it show their present state, not the one at the time of
// the call.
struct TNotification
{
    quintptr Message;
    TWaveHeader* Header;
};

// Global because the callback is a plain function that knows nothing of the test object. Record
// appends without a lock, so a callback that may run on several threads has to lock around it, as
// HoldFirstData does.
std::vector<TNotification> Notifications;
// When set, the notification of a full buffer queues it again at once.
bool RequeueOnData = false;

// Stores the call before it queues anything, so the list stays in the order of the calls. With
// RequeueOnData set it calls back into the device from inside the notification.
void Record(TWaveInHandle device, quintptr message, quintptr, quintptr param1, quintptr)
{
    auto* header = reinterpret_cast<TWaveHeader*>(param1);
    Notifications.push_back({message, header});
    // A reset hands buffers back with WimData too, so a test must clear the flag before
    // WaveInReset, or the returned buffer would be queued again.
    if (RequeueOnData && message == WimData)
        WaveInAddBuffer(device, header);
}

// Held by a test: the first full-buffer notification waits for it, as a
// handling waits for a reader's lock.
std::mutex HeldHandling;
// Counted on the writing thread and polled by the test's thread, hence atomic.
std::atomic<int> DataNotifications{0};
std::mutex RecordLock; // the notifications of this callback come from several threads

// Records first and blocks afterwards, so the test can see that the notification has arrived while
// its handling is still held up.
void HoldFirstData(TWaveInHandle device, quintptr message, quintptr instance, quintptr param1, quintptr param2)
{
    {
        // Released before the wait below; otherwise a second thread's notification would block
        // here rather than be recorded.
        const std::lock_guard lock(RecordLock);
        Record(device, message, instance, param1, param2);
    }
    // Only the call that raises the count to 1 waits. The lock is dropped as soon as it is gained,
    // since getting past it is all that matters.
    if (message == WimData && ++DataNotifications == 1)
        const std::lock_guard hold(HeldHandling);
}

// Mono 16-bit PCM with fields that agree: 1 channel of 2 bytes makes a block of 2, and 16000
// blocks a second make 32000 bytes. The refusal tests start from this and spoil it.
TWaveFormat CaptureFormat()
{
    return {WaveFormatPcm, 1, 16000, 32000, 2, 16, 0};
}

// Bytes 0, 1, 2, ... (mod 251, so no two nearby positions look alike).
QByteArray Numbered(qsizetype size, int first = 0)
{
    QByteArray bytes(size, '\0');
    // The period of 251 does not divide the 256-byte buffers used below: Numbered(256, 256) starts
    // with 5, not 0, so a second buffer filled with the first one's bytes is noticed.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((first + i) % 251);
    return bytes;
}

// A caller's buffer with its header.
struct TBuffer
{
    explicit TBuffer(quint32 size, quintptr user = 0)
        : Bytes(size, '\xEE')
    {
        // The header points into this object's own byte array, so a copied TBuffer would still
        // refer to the original's bytes. A test has to get its buffers back before they go out of
        // scope, because the reset in cleanup comes too late for them.
        Header.Data = Bytes.data();
        Header.BufferLength = size;
        Header.User = user;
    }
    QByteArray Bytes;
    TWaveHeader Header;
};

} // namespace

class WaveInTest : public QObject
{
    Q_OBJECT

private:
    TWaveInHandle OpenDevice();
    // Null means there is nothing for cleanup to close. A test that closes the device itself must
    // set this to null, or it would be closed twice.
    TWaveInHandle Handle = nullptr;

private slots:
    void init();
    void cleanup();
    void openAndCloseNotify();
    void refusesUnsupportedFormats_data();
    void refusesUnsupportedFormats();
    void noInputDevice();
    void fillsBuffersInQueueOrder_data();
    void fillsBuffersInQueueOrder();
    void dropsBytesWhileNoBufferIsQueued();
    void resetHandsBackQueuedBuffersMarkedDone();
    void headerRules();
    void nullHandleIsRefused();
    void notificationMayQueueAgain();
    void failureStopsDelivery();
    void startReportsRefusal();
    void resetAndCloseWaitForWriteUnderWay_data();
    void resetAndCloseWaitForWriteUnderWay();
};

// Reports failure as null because QVERIFY and QCOMPARE return without a value and so cannot be
// used in a function with a result; the callers check it.
TWaveInHandle WaveInTest::OpenDevice()
{
    TWaveInHandle handle = nullptr;
    if (WaveInOpen(&handle, CaptureFormat(), Record, 0) != TWaveInResult::NoError)
        return nullptr;
    return handle;
}

void WaveInTest::init()
{
    TScriptedSource::Install();
    // These switches are static and outlast a test: noInputDevice leaves this one false. They must
    // be set again before the device is opened.
    TScriptedSource::DeviceAvailable = true;
    TScriptedSource::StartSucceeds = true;
    RequeueOnData = false;
    Handle = OpenDevice();
    QVERIFY(Handle);
    QVERIFY(TScriptedSource::Latest);
    // Opening has already sent WimOpen; dropping it lets the tests count from zero.
    Notifications.clear();
}

void WaveInTest::cleanup()
{
    if (Handle) {
        // Comes before the close, which answers StillQueued as long as the device holds a buffer.
        WaveInReset(Handle);
        QCOMPARE(WaveInClose(Handle), TWaveInResult::NoError);
        Handle = nullptr;
    }
    // Closing the device must also have destroyed its source; one left over would show here.
    QCOMPARE(TScriptedSource::Live, 0);
    SetWaveInSourceFactory({});
}

void WaveInTest::openAndCloseNotify()
{
    WaveInReset(Handle);
    Notifications.clear();
    QCOMPARE(WaveInClose(Handle), TWaveInResult::NoError);
    Handle = nullptr;
    QCOMPARE(Notifications.size(), size_t(1));
    QCOMPARE(Notifications[0].Message, WimClose);
    QCOMPARE(TScriptedSource::Live, 0);

    Handle = OpenDevice();
    QVERIFY(Handle);
    // The list was not cleared after the close, so WimClose is still at index 0 and the new
    // WimOpen follows it.
    QCOMPARE(Notifications.size(), size_t(2));
    QCOMPARE(Notifications[1].Message, WimOpen);
}

void WaveInTest::refusesUnsupportedFormats_data()
{
    QTest::addColumn<TWaveFormat>("format");
    TWaveFormat format = CaptureFormat();
    format.FormatTag = 3;
    QTest::newRow("float tag") << format;
    format = CaptureFormat();
    format.BitsPerSample = 24;
    // Block size and byte rate are adapted to 24 bits (16000 * 3 = 48000), which leaves the sample
    // size as the only ground for refusal.
    format.BlockAlign = 3;
    format.AvgBytesPerSec = 48000;
    QTest::newRow("24 bits") << format;
    format = CaptureFormat();
    format.Channels = 0;
    QTest::newRow("no channels") << format;
    format = CaptureFormat();
    // One 16-bit channel makes 2-byte blocks, so 4 contradicts the other fields.
    format.BlockAlign = 4;
    QTest::newRow("block alignment") << format;
    format = CaptureFormat();
    format.AvgBytesPerSec = 16000;
    QTest::newRow("byte rate") << format;
    format = CaptureFormat();
    format.ExtraSize = 22;
    QTest::newRow("extra data") << format;
}

void WaveInTest::refusesUnsupportedFormats()
{
    QFETCH(TWaveFormat, format);
    // A non-null value that is never used as a device: finding null afterwards proves that a
    // failed open overwrites the caller's handle.
    TWaveInHandle handle = reinterpret_cast<TWaveInHandle>(quintptr(1));
    // The device from init is still open, so the count is compared with its earlier value, not
    // with zero.
    const int live = TScriptedSource::Live;
    QCOMPARE(WaveInOpen(&handle, format, Record, 0), TWaveInResult::BadFormat);
    QCOMPARE(handle, nullptr);
    QCOMPARE(TScriptedSource::Live, live);
    QVERIFY(Notifications.empty());
}

void WaveInTest::noInputDevice()
{
    // Switched off only after init has opened its device, so just the second open fails.
    TScriptedSource::DeviceAvailable = false;
    TWaveInHandle handle = nullptr;
    QCOMPARE(WaveInOpen(&handle, CaptureFormat(), Record, 0), TWaveInResult::BadDevice);
    QCOMPARE(handle, nullptr);
    QVERIFY(Notifications.empty());
}

void WaveInTest::fillsBuffersInQueueOrder_data()
{
    QTest::addColumn<qsizetype>("chunk");
    QTest::newRow("byte by byte") << qsizetype(1);
    // The first chunk of 333 fills the 100-byte buffer and puts 233 bytes into the next, so a
    // single write has to cross a buffer's end.
    QTest::newRow("odd chunks") << qsizetype(333);
    QTest::newRow("640-byte chunks") << qsizetype(640);
    QTest::newRow("one chunk for all") << qsizetype(10000);
}

void WaveInTest::fillsBuffersInQueueOrder()
{
    QFETCH(qsizetype, chunk);
    // Different sizes, so that a mix-up of buffers or lengths shows.
    TBuffer first(100, 10), second(4096, 11), third(50, 12);
    for (TBuffer* buffer : {&first, &second, &third}) {
        QCOMPARE(WaveInPrepareHeader(Handle, &buffer->Header), TWaveInResult::NoError);
        QCOMPARE(WaveInAddBuffer(Handle, &buffer->Header), TWaveInResult::NoError);
    }
    QCOMPARE(Handle->Status().QueuedBuffers, 3);
    QCOMPARE(WaveInStart(Handle), TWaveInResult::NoError);

    // Seven bytes more than the three buffers hold: 4246 are captured and 7 must be counted as
    // dropped.
    const QByteArray recorded = Numbered(100 + 4096 + 50 + 7);
    TScriptedSource::Latest->Deliver(recorded, chunk);

    QCOMPARE(Notifications.size(), size_t(3));
    qsizetype offset = 0;
    int i = 0;
    for (TBuffer* buffer : {&first, &second, &third}) {
        QCOMPARE(Notifications[size_t(i)].Message, WimData);
        QCOMPARE(Notifications[size_t(i)].Header, &buffer->Header);
        QCOMPARE(buffer->Header.BytesRecorded, buffer->Header.BufferLength);
        // The prepared flag survives the hand-back, which is why a buffer can be queued again
        // without being prepared anew.
        QCOMPARE(buffer->Header.Flags, WaveHeaderDone | WaveHeaderPrepared);
        QCOMPARE(buffer->Bytes, recorded.mid(offset, buffer->Bytes.size()));
        offset += buffer->Bytes.size();
        ++i;
    }
    const TWaveInStatus status = Handle->Status();
    QCOMPARE(status.QueuedBuffers, 0);
    QCOMPARE(status.BytesCaptured, quint64(4246));
    QCOMPARE(status.BytesDropped, quint64(7));
}

void WaveInTest::dropsBytesWhileNoBufferIsQueued()
{
    WaveInStart(Handle);
    // Starts at 7, while the later delivery starts at 0: if dropped bytes were kept and stored
    // afterwards, the comparison at the end would fail.
    TScriptedSource::Latest->Deliver(Numbered(100, 7));
    QCOMPARE(Handle->Status().BytesDropped, quint64(100));

    TBuffer buffer(64);
    WaveInPrepareHeader(Handle, &buffer.Header);
    WaveInAddBuffer(Handle, &buffer.Header);
    TScriptedSource::Latest->Deliver(Numbered(64));
    QCOMPARE(Notifications.size(), size_t(1));
    QCOMPARE(buffer.Bytes, Numbered(64));
}

void WaveInTest::resetHandsBackQueuedBuffersMarkedDone()
{
    TBuffer first(4096), second(4096);
    for (TBuffer* buffer : {&first, &second}) {
        WaveInPrepareHeader(Handle, &buffer->Header);
        WaveInAddBuffer(Handle, &buffer->Header);
    }
    WaveInStart(Handle);
    TScriptedSource::Latest->Deliver(Numbered(10));
    const int stops = TScriptedSource::Latest->Stops;

    // Both buffers come back in queue order, the partly filled one with its 10 bytes and the
    // untouched one with 0.
    QCOMPARE(WaveInReset(Handle), TWaveInResult::NoError);
    QCOMPARE(TScriptedSource::Latest->Stops, stops + 1);
    QCOMPARE(Notifications.size(), size_t(2));
    QCOMPARE(Notifications[0].Message, WimData);
    QCOMPARE(Notifications[0].Header, &first.Header);
    QCOMPARE(Notifications[1].Header, &second.Header);
    QCOMPARE(first.Header.BytesRecorded, quint32(10));
    QCOMPARE(second.Header.BytesRecorded, quint32(0));
    QCOMPARE(first.Header.Flags, WaveHeaderDone | WaveHeaderPrepared);
    QCOMPARE(second.Header.Flags, WaveHeaderDone | WaveHeaderPrepared);
    QCOMPARE(Handle->Status().QueuedBuffers, 0);

    // Nothing is queued any more: later bytes go nowhere.
    TScriptedSource::Latest->Deliver(Numbered(10));
    // After the reset the buffers belong to the caller again, so a late delivery may neither
    // notify nor change them.
    QCOMPARE(Notifications.size(), size_t(2));
    QCOMPARE(first.Header.BytesRecorded, quint32(10));
}

void WaveInTest::headerRules()
{
    TBuffer buffer(128);
    QCOMPARE(WaveInAddBuffer(Handle, &buffer.Header), TWaveInResult::Unprepared);
    QCOMPARE(WaveInPrepareHeader(Handle, &buffer.Header), TWaveInResult::NoError);
    QCOMPARE(WaveInAddBuffer(Handle, &buffer.Header), TWaveInResult::NoError);
    QCOMPARE(WaveInAddBuffer(Handle, &buffer.Header), TWaveInResult::StillQueued);
    QCOMPARE(WaveInUnprepareHeader(Handle, &buffer.Header), TWaveInResult::StillQueued);
    // A refused close leaves the device open with its queue intact, as the status after it shows.
    QCOMPARE(WaveInClose(Handle), TWaveInResult::StillQueued);
    QCOMPARE(Handle->Status().QueuedBuffers, 1);

    WaveInReset(Handle);
    QCOMPARE(WaveInUnprepareHeader(Handle, &buffer.Header), TWaveInResult::NoError);
    QCOMPARE(buffer.Header.Flags, WaveHeaderDone);

    TWaveHeader empty;
    QCOMPARE(WaveInPrepareHeader(Handle, &empty), TWaveInResult::InvalidParameter);
    // InvalidParameter rather than Unprepared, although this header was never prepared: the
    // parameter check comes first.
    QCOMPARE(WaveInAddBuffer(Handle, &empty), TWaveInResult::InvalidParameter);
    QCOMPARE(WaveInPrepareHeader(Handle, nullptr), TWaveInResult::InvalidParameter);
}

void WaveInTest::nullHandleIsRefused()
{
    TBuffer buffer(128);
    QCOMPARE(WaveInPrepareHeader(nullptr, &buffer.Header), TWaveInResult::InvalidHandle);
    // The header is unprepared as well, yet the answer is InvalidHandle, so the handle is checked
    // before the header.
    QCOMPARE(WaveInAddBuffer(nullptr, &buffer.Header), TWaveInResult::InvalidHandle);
    QCOMPARE(WaveInStart(nullptr), TWaveInResult::InvalidHandle);
    QCOMPARE(WaveInUnprepareHeader(nullptr, &buffer.Header), TWaveInResult::InvalidHandle);
    QCOMPARE(WaveInReset(nullptr), TWaveInResult::InvalidHandle);
    QCOMPARE(WaveInClose(nullptr), TWaveInResult::InvalidHandle);
    QCOMPARE(buffer.Header.Flags, quint32(0));
    QCOMPARE(WaveInOpen(nullptr, CaptureFormat(), Record, 0), TWaveInResult::InvalidParameter);
}

void WaveInTest::notificationMayQueueAgain()
{
    // One buffer, queued again by every notification: three buffers' worth
    // in one chunk gives three notifications, without a deadlock.
    RequeueOnData = true;
    TBuffer buffer(256);
    WaveInPrepareHeader(Handle, &buffer.Header);
    WaveInAddBuffer(Handle, &buffer.Header);
    WaveInStart(Handle);
    TScriptedSource::Latest->Deliver(Numbered(3 * 256), 3 * 256);
    QCOMPARE(Notifications.size(), size_t(3));
    // The buffer was overwritten twice and holds the last third, which starts at byte 512, value
    // 10.
    QCOMPARE(buffer.Bytes, Numbered(256, 2 * 256));
    QCOMPARE(Handle->Status().QueuedBuffers, 1);
    RequeueOnData = false;
    WaveInReset(Handle);
}

void WaveInTest::failureStopsDelivery()
{
    TBuffer buffer(256);
    WaveInPrepareHeader(Handle, &buffer.Header);
    WaveInAddBuffer(Handle, &buffer.Header);
    WaveInStart(Handle);
    TScriptedSource::Latest->Deliver(Numbered(100));
    // The buffer has 156 bytes free, so the 300 that follow would fill it if the device still
    // accepted them. They count as dropped, and the buffer stays queued with its 100 bytes until
    // the reset.
    Handle->Fail();
    TScriptedSource::Latest->Deliver(Numbered(300));
    QVERIFY(Notifications.empty());
    const TWaveInStatus status = Handle->Status();
    QVERIFY(status.Failed);
    QCOMPARE(status.BytesCaptured, quint64(100));
    QCOMPARE(status.BytesDropped, quint64(300));
    QCOMPARE(status.QueuedBuffers, 1);

    WaveInReset(Handle);
    QCOMPARE(Notifications.size(), size_t(1));
    QCOMPARE(buffer.Header.BytesRecorded, quint32(100));
}

void WaveInTest::startReportsRefusal()
{
    TScriptedSource::StartSucceeds = false;
    QCOMPARE(WaveInStart(Handle), TWaveInResult::StartFailed);
    TScriptedSource::StartSucceeds = true;
    // A refused start must not spoil the device: the same handle starts once the source allows it.
    QCOMPARE(WaveInStart(Handle), TWaveInResult::NoError);
}

void WaveInTest::resetAndCloseWaitForWriteUnderWay_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("reset") << false;
    QTest::newRow("close") << true;
}

void WaveInTest::resetAndCloseWaitForWriteUnderWay()
{
    // A Write goes on after each notification it makes: it locks the device
    // again and stores the rest into the next buffer, or counts it dropped.
    // Here the first notification is held, and the bytes come from a thread
    // of the test's, which the source's Stop does not wait for: Reset must
    // not hand back the buffers, nor Close free the device, until the Write
    // has ended.
    QFETCH(bool, close);
    // The device from init reports to Record; this test needs one that reports to HoldFirstData.
    WaveInReset(Handle);
    QCOMPARE(WaveInClose(Handle), TWaveInResult::NoError);
    Handle = nullptr;
    QCOMPARE(WaveInOpen(&Handle, CaptureFormat(), HoldFirstData, 0), TWaveInResult::NoError);
    DataNotifications = 0;
    Notifications.clear();
    // With two buffers the Write fills the second after the held
    // notification; with one (Close refuses while one is queued) it drops
    // the rest.
    TBuffer first(256), second(256);
    for (TBuffer* buffer : close ? std::vector{&first} : std::vector{&first, &second}) {
        WaveInPrepareHeader(Handle, &buffer->Header);
        WaveInAddBuffer(Handle, &buffer->Header);
    }
    WaveInStart(Handle);
    const QByteArray bytes = Numbered(2 * 256);
    std::atomic<bool> stopped{false};
    TWaveInResult result = TWaveInResult::NoError;
    bool stoppedWhileHeld = false;
    {
        // Joined after the hold ends, however the test leaves the block.
        std::jthread writer;
        std::jthread stopper;
        // Taken before the writer starts, or the first notification could slip through. Declared
        // last, it is released first when the block ends, and only then are the threads joined.
        std::unique_lock held(HeldHandling);
        writer = std::jthread([this, &bytes] { Handle->Write(bytes.constData(), bytes.size()); });
        // Once the count is 1, the writer is inside its callback and cannot get past the held
        // lock, so the stopper starts while a Write is under way.
        QTRY_COMPARE(DataNotifications.load(), 1);
        stopper = std::jthread([this, close, &stopped, &result] {
            result = close ? WaveInClose(Handle) : WaveInReset(Handle);
            stopped = true;
        });
        // Gives a reset or close that does not wait the time to return and set the flag, which is
        // read while the lock is still held.
        QTest::qWait(100);
        stoppedWhileHeld = stopped;
    }
    // The device is gone after the close. Set before the checks, because a failing one leaves the
    // function and cleanup would close it again.
    if (close)
        Handle = nullptr;
    QVERIFY(!stoppedWhileHeld);
    QVERIFY(stopped);
    QCOMPARE(result, TWaveInResult::NoError);
    QCOMPARE(first.Bytes, Numbered(256));
    std::vector<quintptr> messages;
    for (const TNotification& notification : Notifications)
        messages.push_back(notification.Message);
    if (close) {
        // WimClose has to come last, after the notification of the Write it waited for.
        QCOMPARE(messages, (std::vector{WimData, WimClose}));
    } else {
        // The second buffer came back full from the Write, once, and the
        // reset found nothing left to hand back.
        QCOMPARE(second.Bytes, Numbered(256, 256));
        QCOMPARE(messages, (std::vector{WimData, WimData}));
        QCOMPARE(Notifications[1].Header, &second.Header);
        QCOMPARE(Handle->Status().BytesCaptured, quint64(512));
    }
}

QTEST_GUILESS_MAIN(WaveInTest)
#include "tst_wavein.moc"
