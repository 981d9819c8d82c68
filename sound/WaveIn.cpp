#include "sound/WaveIn.h"

#include <algorithm>
#include <cstring>

namespace {

TWaveInSourceFactory& SourceFactory()
{
    // Built at the first call, so it exists however early a factory is installed. While it is
    // empty, WaveInOpen falls back to the system source.
    static TWaveInSourceFactory factory;
    return factory;
}

bool IsSupported(const TWaveFormat& format)
{
    // The derived fields must agree with the basic ones: 16-bit mono at 16000 Hz needs BlockAlign
    // 1 * 16 / 8 = 2 and AvgBytesPerSec 16000 * 2 = 32000.
    return format.FormatTag == WaveFormatPcm && format.Channels >= 1 && format.SamplesPerSec > 0
        && (format.BitsPerSample == 8 || format.BitsPerSample == 16)
        && format.BlockAlign == format.Channels * format.BitsPerSample / 8
        && format.AvgBytesPerSec == format.SamplesPerSec * format.BlockAlign && format.ExtraSize == 0;
}

} // namespace

void SetWaveInSourceFactory(TWaveInSourceFactory factory)
{
    SourceFactory() = std::move(factory);
}

TWaveInDevice::TWaveInDevice(TWaveInCallback callback, quintptr instance)
    : FCallback(callback)
    , FInstance(instance)
{
}

// The source goes first: its thread must not outlive the queue it writes to.
TWaveInDevice::~TWaveInDevice()
{
    EndSource();
}

// A Write still finishing is waited for whatever the source's end waited
// for: it may lock the device again after its last notification.
void TWaveInDevice::EndSource()
{
    FSource.reset();
    std::unique_lock lock(FMutex);
    WaitForWrites(lock);
}

void TWaveInDevice::WaitForWrites(std::unique_lock<std::mutex>& lock)
{
    FNoWriteUnderWay.wait(lock, [this] { return FWritesUnderWay == 0; });
}

void TWaveInDevice::Write(const char* data, qsizetype size)
{
    std::unique_lock lock(FMutex);
    // Counted from the first byte to the last, notifications included: after
    // a notification the Write locks the device again and fills the next
    // buffer, so a handling's end is not the Write's.
    ++FWritesUnderWay;
    while (size > 0) {
        TWaveHeader* header = FHead;
        if (header == nullptr || FFailed) {
            FBytesDropped += quint64(size);
            break;
        }
        const qsizetype count = std::min<qsizetype>(size, header->BufferLength - header->BytesRecorded);
        std::memcpy(header->Data + header->BytesRecorded, data, size_t(count));
        header->BytesRecorded += quint32(count);
        FBytesCaptured += quint64(count);
        data += count;
        size -= count;
        if (header->BytesRecorded == header->BufferLength) {
            FHead = header->Next;
            if (FHead == nullptr)
                FTail = nullptr;
            header->Next = nullptr;
            --FQueued;
            header->Flags = (header->Flags & ~WaveHeaderInQueue) | WaveHeaderDone;
            // Unlocked, so the notification may queue the next buffer.
            lock.unlock();
            Notify(WimData, reinterpret_cast<quintptr>(header));
            lock.lock();
        }
    }
    // Woken under the lock: whoever waits takes the lock only once this
    // Write has let go of it, and this Write touches nothing after that.
    if (--FWritesUnderWay == 0)
        FNoWriteUnderWay.notify_all();
}

void TWaveInDevice::Fail()
{
    FFailed = true;
}

void TWaveInDevice::Interrupted()
{
    ++FInterruptions;
}

void TWaveInDevice::Notify(quintptr message, quintptr param1)
{
    if (FCallback)
        FCallback(this, message, FInstance, param1, 0);
}

TWaveInStatus TWaveInDevice::Status() const
{
    // The lock makes the byte counts and queue length agree with each other; the two atomics
    // change outside it and may be slightly newer.
    std::lock_guard lock(FMutex);
    return {FBytesCaptured, FBytesDropped, FQueued, FFailed.load(), FInterruptions.load()};
}

TWaveInResult TWaveInDevice::Prepare(TWaveHeader& header)
{
    if (header.Data == nullptr || header.BufferLength == 0)
        return TWaveInResult::InvalidParameter;
    std::lock_guard lock(FMutex);
    header.Flags |= WaveHeaderPrepared;
    return TWaveInResult::NoError;
}

TWaveInResult TWaveInDevice::Unprepare(TWaveHeader& header)
{
    std::lock_guard lock(FMutex);
    if (header.Flags & WaveHeaderInQueue)
        return TWaveInResult::StillQueued;
    header.Flags &= ~WaveHeaderPrepared;
    return TWaveInResult::NoError;
}

TWaveInResult TWaveInDevice::AddBuffer(TWaveHeader& header)
{
    if (header.Data == nullptr || header.BufferLength == 0)
        return TWaveInResult::InvalidParameter;
    std::lock_guard lock(FMutex);
    if (!(header.Flags & WaveHeaderPrepared))
        return TWaveInResult::Unprepared;
    if (header.Flags & WaveHeaderInQueue)
        return TWaveInResult::StillQueued;
    // Prepared survives the round trip, so a returned buffer can be queued again directly: flags
    // 0x03 become 0x12 here and 0x03 again when it is handed back.
    header.Flags = (header.Flags & ~WaveHeaderDone) | WaveHeaderInQueue;
    header.BytesRecorded = 0;
    header.Next = nullptr;
    if (FTail)
        FTail->Next = &header;
    else
        FHead = &header;
    FTail = &header;
    ++FQueued;
    return TWaveInResult::NoError;
}

TWaveInResult TWaveInDevice::Start()
{
    return FSource->Start() ? TWaveInResult::NoError : TWaveInResult::StartFailed;
}

TWaveInResult TWaveInDevice::Reset()
{
    FSource->Stop();
    TWaveHeader* returned = nullptr;
    {
        std::unique_lock lock(FMutex);
        // A notification of a Write under way may still queue a buffer; it
        // is handed back with the rest.
        WaitForWrites(lock);
        returned = FHead;
        FHead = FTail = nullptr;
        FQueued = 0;
        for (TWaveHeader* header = returned; header; header = header->Next)
            header->Flags = (header->Flags & ~WaveHeaderInQueue) | WaveHeaderDone;
    }
    while (returned) {
        TWaveHeader* header = returned;
        returned = header->Next;
        header->Next = nullptr;
        Notify(WimData, reinterpret_cast<quintptr>(header));
    }
    return TWaveInResult::NoError;
}

TWaveInResult WaveInOpen(TWaveInHandle* handle, const TWaveFormat& format, TWaveInCallback callback, quintptr instance)
{
    if (handle == nullptr)
        return TWaveInResult::InvalidParameter;
    *handle = nullptr;
    if (!IsSupported(format))
        return TWaveInResult::BadFormat;
    auto device = std::make_unique<TWaveInDevice>(callback, instance);
    const TWaveInSourceFactory& factory = SourceFactory();
    std::unique_ptr<TWaveInSource> source = factory ? factory(*device, format)
                                                    : MakeSystemWaveInSource(*device, format);
    if (!source)
        return TWaveInResult::BadDevice;
    device->SetSource(std::move(source));
    *handle = device.release();
    (*handle)->Notify(WimOpen);
    return TWaveInResult::NoError;
}

namespace {

// A header call's checks, in the classic order: the handle, then the header.
TWaveInResult CallWithHeader(TWaveInHandle handle, TWaveHeader* header,
                             TWaveInResult (TWaveInDevice::*call)(TWaveHeader&))
{
    if (handle == nullptr)
        return TWaveInResult::InvalidHandle;
    return header ? (handle->*call)(*header) : TWaveInResult::InvalidParameter;
}

} // namespace

TWaveInResult WaveInPrepareHeader(TWaveInHandle handle, TWaveHeader* header)
{
    return CallWithHeader(handle, header, &TWaveInDevice::Prepare);
}

TWaveInResult WaveInAddBuffer(TWaveInHandle handle, TWaveHeader* header)
{
    return CallWithHeader(handle, header, &TWaveInDevice::AddBuffer);
}

TWaveInResult WaveInStart(TWaveInHandle handle)
{
    return handle ? handle->Start() : TWaveInResult::InvalidHandle;
}

TWaveInResult WaveInUnprepareHeader(TWaveInHandle handle, TWaveHeader* header)
{
    return CallWithHeader(handle, header, &TWaveInDevice::Unprepare);
}

TWaveInResult WaveInReset(TWaveInHandle handle)
{
    return handle ? handle->Reset() : TWaveInResult::InvalidHandle;
}

TWaveInResult WaveInClose(TWaveInHandle handle)
{
    if (handle == nullptr)
        return TWaveInResult::InvalidHandle;
    if (handle->Status().QueuedBuffers > 0)
        return TWaveInResult::StillQueued;
    std::unique_ptr<TWaveInDevice> device(handle);
    device->EndSource();
    device->Notify(WimClose);
    return TWaveInResult::NoError;
}
