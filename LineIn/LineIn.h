#pragma once

#include "LineIn/LiveBlock.h"
#include "base/SoundFormat.h"
#include "sound/WaveIn.h"

#include <QObject>

#include <array>
#include <atomic>
#include <memory>

inline constexpr quint32 LineInSampleRate = SoundFormat::SampleRate; // Hz, one channel, 16-bit
inline constexpr int WaveBufferCount = 2;                            // one with the device, one being read
inline constexpr int WaveBufferBytes = 4096;                         // 2048 samples: 128 ms
inline constexpr int LineInBlockSamples = SoundFormat::BlockLength;  // published from the start of each full buffer

// Keeps the default sound input recording into two buffers used in turn and
// publishes the first 512 samples of each full buffer in LiveBlock, about
// every 128 ms. All capture state lives at unit level, once per process;
// the component itself only starts and stops it.
class TLineIn : public QObject
{
    Q_OBJECT
public:
    explicit TLineIn(QObject* owner = nullptr);
    // Stops a capture still running, so no capture thread outlives it.
    ~TLineIn() override;

    // Opens the default input and starts recording. Failures are not
    // reported: without an input LiveBlock just stays as it is (zeros and a
    // count of 0 at first). Starting again restarts the capture. Window
    // thread only.
    void Start();
    // Stops recording, waits until the delivery under way has ended, its
    // buffer-full handling with it, releases the buffers and closes the
    // input (which ends the capture thread). Safe without Start and when repeated. Window thread only.
    void Stop();
};

// The published block, raw samples, with the count of blocks published.
extern TLiveBlock LiveBlock;

// Capture state. Written by Start and Stop on the window thread and by the
// buffer-full handling on the capture thread; read elsewhere only by tests.
extern std::atomic<bool> Stopping; // set by Stop: notifications are ignored
extern TWaveInHandle WaveInHandle; // null while no input is open
extern TWaveFormat WaveFormat;
extern qint16 NextBuffer; // the buffer to queue at the next notification
extern std::array<std::unique_ptr<char[]>, WaveBufferCount> WaveBuffers;
extern std::array<TWaveHeader, WaveBufferCount> WaveHeaders; // header i describes buffer i
