#pragma once

#include "sound/WaveIn.h"
#include "sound/pulse/PulseConnection.h"

#include <pulse/stream.h>

// Records the sound server's default input through libpulse: one record
// stream that names no device, so the server records from its default
// source and moves the stream when the user picks another default. It asks
// for fragments of the caller's buffer size, so the server wakes the capture
// thread once per buffer instead of every few milliseconds. Recorded bytes
// go to TWaveInDevice::Write on the connection's main-loop thread. When the
// server goes away the device hears Interrupted, nothing is delivered, and
// recording resumes by itself once a server answers at the same address.
class TPulseCaptureSource final : public TWaveInSource, private TPulseConnection::TClient
{
public:
    TPulseCaptureSource(TWaveInDevice& device, const TWaveFormat& format);
    ~TPulseCaptureSource() override;
    TPulseCaptureSource(const TPulseCaptureSource&) = delete;
    TPulseCaptureSource& operator=(const TPulseCaptureSource&) = delete;

    // Returns at once: connecting and recording happen on the main-loop thread.
    bool Start() override;
    // Drops the stream and the connection under the main loop's lock, so no
    // Write is under way when it returns.
    void Stop() override;

    // Length of the fragments the server is asked for (ms): short enough
    // that what is recorded arrives almost as it is recorded, long enough
    // that the capture thread wakes only 50 times a second.
    static constexpr quint32 FragmentMs = 20;

private:
    void Connected(pa_context* context) override;
    void Lost(bool unexpected) override;
    static void OnRead(pa_stream* stream, size_t bytes, void* self);
    static void OnStreamState(pa_stream* stream, void* self);

    TWaveInDevice& FDevice;
    pa_sample_spec FSampleFormat;
    quint32 FFragmentBytes;
    pa_stream* FStream = nullptr; // main-loop thread, or with the lock held
    TPulseConnection FConnection; // last: its thread ends before the members above go
};
