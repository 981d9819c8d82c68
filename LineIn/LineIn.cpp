#include "LineIn/LineIn.h"

#include <QtEndian>

#include <cstdlib>

TLiveBlock LiveBlock;

std::atomic<bool> Stopping{false};
TWaveInHandle WaveInHandle = nullptr;
TWaveFormat WaveFormat;
qint16 NextBuffer = 0;
std::array<std::unique_ptr<char[]>, WaveBufferCount> WaveBuffers;
std::array<TWaveHeader, WaveBufferCount> WaveHeaders;

namespace {

void FillHeader(int index)
{
    TWaveHeader& header = WaveHeaders[size_t(index)];
    header.Data = WaveBuffers[size_t(index)].get();
    header.BufferLength = WaveBufferBytes;
    header.User = quintptr(index);
    header.Flags = 0;
    header.Loops = 0;
    header.Reserved = 0;
}

// Capture thread (and the window thread during Stop's reset). Fixed work:
// three device calls and two copies of 1024 bytes, nothing allocated. On the
// capture thread it runs inside the device's Write, which Stop's reset waits
// for: a handling that missed Stopping has queued its next buffer before the
// reset hands the queue back.
void WaveInCallback(TWaveInHandle, quintptr message, quintptr, quintptr param1, quintptr)
{
    if (Stopping)
        return;
    if (message != WimData)
        return;
    // The wave-input callback carries the returned header as an integer.
    const auto* returned = reinterpret_cast<const TWaveHeader*>(param1); // NOLINT(performance-no-int-to-ptr)
    if (returned == nullptr)
        return;
    const qint16 index = qint16(returned->User);
    // A header of someone else's would index outside the two buffers.
    if (index < 0 || index >= WaveBufferCount)
        return;
    WaveInUnprepareHeader(WaveInHandle, &WaveHeaders[size_t(index)]);
    FillHeader(NextBuffer);
    WaveInPrepareHeader(WaveInHandle, &WaveHeaders[size_t(NextBuffer)]);
    WaveInAddBuffer(WaveInHandle, &WaveHeaders[size_t(NextBuffer)]);
    NextBuffer = index;
    TLiveBlock::TSamples block;
    qFromLittleEndian<qint16>(WaveBuffers[size_t(index)].get(), LineInBlockSamples, block.data());
    LiveBlock.Publish(block);
}

// A device is open or buffers are held: there is a capture to stop.
bool CaptureOpen()
{
    return WaveInHandle || WaveBuffers[0];
}

// The body of Stop; window thread, or the thread that ends the process.
void StopCapture()
{
    Stopping = true;
    WaveInReset(WaveInHandle);
    for (int i = 0; i < WaveBufferCount; ++i) {
        if (WaveHeaders[size_t(i)].Flags & WaveHeaderPrepared)
            WaveInUnprepareHeader(WaveInHandle, &WaveHeaders[size_t(i)]);
    }
    for (auto& buffer : WaveBuffers)
        buffer.reset();
    WaveInClose(WaveInHandle);
    WaveInHandle = nullptr;
}

// A process can end through exit() with capture running, as Qt ends the
// program when its display goes away. The buffers are then freed with the
// other static objects while the capture thread may still write into them,
// so capture is stopped first. Registered after the buffers' static
// initialisation, so it runs before their destructor.
void StopCaptureAtExit()
{
    if (CaptureOpen())
        StopCapture();
}

} // namespace

TLineIn::TLineIn(QObject* owner)
    : QObject(owner)
{
}

TLineIn::~TLineIn()
{
    if (CaptureOpen())
        Stop();
}

void TLineIn::Start()
{
    if (CaptureOpen())
        Stop();
    Stopping = false;
    WaveFormat = {WaveFormatPcm, 1, LineInSampleRate, LineInSampleRate * 2, 2, 16, 0};
    WaveInOpen(&WaveInHandle, WaveFormat, WaveInCallback, 0);
    NextBuffer = 1;
    for (int i = 0; i < WaveBufferCount; ++i) {
        WaveBuffers[size_t(i)] = std::make_unique_for_overwrite<char[]>(WaveBufferBytes);
        FillHeader(i);
        if (i < NextBuffer && WaveInPrepareHeader(WaveInHandle, &WaveHeaders[size_t(i)]) == TWaveInResult::NoError)
            WaveInAddBuffer(WaveInHandle, &WaveHeaders[size_t(i)]);
    }
    WaveInStart(WaveInHandle);
    [[maybe_unused]] static const bool stopsAtExit = std::atexit(StopCaptureAtExit) == 0;
}

void TLineIn::Stop()
{
    StopCapture();
}
