#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Wave input in the manner of a classic multimedia API: the caller opens the
// input with a format and a notification function, prepares its buffers,
// queues them, and starts recording. The layer fills the queued buffers in
// queue order and hands each full one back with a WimData notification;
// WaveInReset stops recording and hands back every queued buffer at once,
// marked done. Notifications arrive on the capture thread (from Reset and
// Close: on the caller's thread), never while the layer holds its lock, so
// the notification may call the layer again (prepare, queue, unprepare).
//
// Where the samples come from is a TWaveInSource: by default the sound back
// end's source for the system's preferred input (chosen when the program is
// configured: libpulse, or Qt Multimedia where libpulse is missing), on a
// capture thread of its own; tests install a scripted source with
// SetWaveInSourceFactory.

// The recording format, fields in the classic order.
struct TWaveFormat
{
    quint16 FormatTag = 0;
    quint16 Channels = 0;
    quint32 SamplesPerSec = 0; // Hz
    quint32 AvgBytesPerSec = 0;
    quint16 BlockAlign = 0; // bytes per sample frame
    quint16 BitsPerSample = 0;
    quint16 ExtraSize = 0; // no extra format data is supported
};

inline constexpr quint16 WaveFormatPcm = 1;

// A caller's buffer. The caller sets Data, BufferLength, User, Flags (0),
// Loops and Reserved; BytesRecorded, Next and the flags' later values belong
// to the layer.
struct TWaveHeader
{
    char* Data = nullptr;
    quint32 BufferLength = 0;  // bytes
    quint32 BytesRecorded = 0; // bytes filled when handed back
    quintptr User = 0;
    quint32 Flags = 0;
    quint32 Loops = 0;
    TWaveHeader* Next = nullptr; // the layer's queue link
    quintptr Reserved = 0;
};

inline constexpr quint32 WaveHeaderDone = 0x01; // handed back by the layer
inline constexpr quint32 WaveHeaderPrepared = 0x02;
inline constexpr quint32 WaveHeaderInQueue = 0x10;

// Notification messages.
inline constexpr quintptr WimOpen = 0x3BE;
inline constexpr quintptr WimClose = 0x3BF;
inline constexpr quintptr WimData = 0x3C0; // param1: the header handed back

enum class TWaveInResult {
    NoError,
    BadDevice, // no input device (or no sound server)
    BadFormat,
    InvalidHandle,
    InvalidParameter,
    Unprepared,  // queueing a header that is not prepared
    StillQueued, // the header (or a header, for Close) is still with the device
    StartFailed, // the device refused to record
};

class TWaveInDevice;
using TWaveInHandle = TWaveInDevice*;

// The notification: device, message, the instance value given to
// WaveInOpen, and two message parameters.
using TWaveInCallback = void (*)(TWaveInHandle device, quintptr message, quintptr instance, quintptr param1,
                                 quintptr param2);

// The operations. Each checks its handle and header; a null handle gives
// InvalidHandle. Open sends WimOpen and Close sends WimClose.
TWaveInResult WaveInOpen(TWaveInHandle* handle, const TWaveFormat& format, TWaveInCallback callback, quintptr instance);
TWaveInResult WaveInPrepareHeader(TWaveInHandle handle, TWaveHeader* header);
TWaveInResult WaveInAddBuffer(TWaveInHandle handle, TWaveHeader* header);
TWaveInResult WaveInStart(TWaveInHandle handle);
TWaveInResult WaveInUnprepareHeader(TWaveInHandle handle, TWaveHeader* header);
TWaveInResult WaveInReset(TWaveInHandle handle);
// Stops recording, ends the capture thread and frees the device. Refused
// (StillQueued) while buffers are queued: reset first.
TWaveInResult WaveInClose(TWaveInHandle handle);

// Produces the recorded bytes of one open device and passes them, in order
// and in chunks of any size, to TWaveInDevice::Write.
class TWaveInSource
{
public:
    virtual ~TWaveInSource() = default;
    // Begins recording; false when the device refuses.
    virtual bool Start() = 0;
    // Ends recording. When it returns no Write() is under way and none
    // follows until the next Start().
    virtual void Stop() = 0;
};

// Makes the source of a device being opened; null when there is no input.
using TWaveInSourceFactory =
    std::function<std::unique_ptr<TWaveInSource>(TWaveInDevice& device, const TWaveFormat& format)>;

// The back end's source for the system's preferred input; null when there
// is none. Defined by the sound back end that the build chose.
std::unique_ptr<TWaveInSource> MakeSystemWaveInSource(TWaveInDevice& device, const TWaveFormat& format);

// Replaces the back end's source for devices opened from now on; an
// empty function restores it. Window thread, while no device is open.
void SetWaveInSourceFactory(TWaveInSourceFactory factory);

// Counts of what the device did; trouble is reported here, never raised.
struct TWaveInStatus
{
    quint64 BytesCaptured = 0; // written into buffers
    quint64 BytesDropped = 0;  // arrived with no buffer queued, or after a failure
    int QueuedBuffers = 0;
    bool Failed = false;   // the source reported a fatal error
    int Interruptions = 0; // times the source lost its server and waited for it to return
};

// One open input: the queue of the caller's buffers and its notifications.
class TWaveInDevice
{
public:
    TWaveInDevice(TWaveInCallback callback, quintptr instance);
    ~TWaveInDevice();
    TWaveInDevice(const TWaveInDevice&) = delete;
    TWaveInDevice& operator=(const TWaveInDevice&) = delete;

    // Source thread: stores recorded bytes into the queued buffers, in queue
    // order, and hands each full one back (WimData). Never allocates.
    void Write(const char* data, qsizetype size);
    // Source thread: the source died (sound server gone); from now on
    // nothing more is delivered. Queued buffers stay queued until Reset.
    void Fail();
    // Source thread: the source lost its server and is waiting for it to
    // come back; nothing arrives meanwhile. Counted, never fatal.
    void Interrupted();
    // Any thread: calls the notification function.
    void Notify(quintptr message, quintptr param1 = 0);
    // Any thread.
    TWaveInStatus Status() const;

    // The operations behind the WaveIn* functions.
    TWaveInResult Prepare(TWaveHeader& header);
    TWaveInResult Unprepare(TWaveHeader& header);
    TWaveInResult AddBuffer(TWaveHeader& header);
    TWaveInResult Start();
    // Stops the source, waits for a Write under way to end and hands back
    // every queued buffer. Never from inside a notification of a Write.
    TWaveInResult Reset();

    // Set once by WaveInOpen, before any Start.
    void SetSource(std::unique_ptr<TWaveInSource> source) { FSource = std::move(source); }
    // Destroys the source and waits for a Write under way to end: nothing
    // reaches the device after it. Close's first step; never from inside a
    // notification of a Write.
    void EndSource();

private:
    // Until no Write is under way; `lock` holds FMutex.
    void WaitForWrites(std::unique_lock<std::mutex>& lock);

    TWaveInCallback FCallback;
    quintptr FInstance;
    std::unique_ptr<TWaveInSource> FSource;

    mutable std::mutex FMutex; // guards the queue, the queued headers and the counts
    TWaveHeader* FHead = nullptr;
    TWaveHeader* FTail = nullptr;
    int FQueued = 0;
    int FWritesUnderWay = 0;                  // guarded by FMutex
    std::condition_variable FNoWriteUnderWay; // FWritesUnderWay fell to 0
    quint64 FBytesCaptured = 0;
    quint64 FBytesDropped = 0;
    std::atomic<bool> FFailed{false};
    std::atomic<int> FInterruptions{0};
};
