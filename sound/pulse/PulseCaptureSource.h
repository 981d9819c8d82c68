#pragma once

#include "sound/WaveIn.h"
#include "sound/pulse/CaptureReport.h"
#include "sound/pulse/PulseConnection.h"

#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>

// Records the sound server's default input through libpulse: one record
// stream that names no device, so the server records from its default
// source and moves the stream when the user picks another default. It asks
// for fragments of the caller's buffer size, so the server wakes the capture
// thread once per buffer instead of every few milliseconds. Recorded bytes
// go to TWaveInDevice::Write on the connection's main-loop thread. When the
// server goes away the device hears Interrupted, nothing is delivered, and
// recording resumes by itself once a server answers at the same address.
// Each change of what it records from, or of why it records nothing, is
// said in one line on standard error (TCaptureReport).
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
    // that the capture thread wakes only about 67 times a second. On
    // PipeWire 15 ms showed the voice on the chart as soon as 10 ms did, and
    // about 10 ms sooner than 20 ms.
    static constexpr quint32 FragmentMs = 15;

private:
    void Connected(pa_context* context) override;
    void Lost(TPulseConnection::TLoss loss) override;
    void Report(TPulseConnection::TLoss loss);
    void EndStream(bool unexpected);
    // Asks the server for its default input and the source recorded from,
    // for the report.
    void LookAtInputs(pa_context* context);
    static void OnRead(pa_stream* stream, size_t bytes, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnMoved(pa_stream* stream, void* self);
    static void OnServerEvent(pa_context* context, pa_subscription_event_type_t event, uint32_t index, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnDefaultInput(pa_context* context, const pa_source_info* info, int last, void* self);
    static void OnRecordedInput(pa_context* context, const pa_source_info* info, int last, void* self);

    TWaveInDevice& FDevice;
    pa_sample_spec FSampleFormat;
    quint32 FFragmentBytes;
    pa_stream* FStream = nullptr; // main-loop thread, or with the lock held
    TCaptureReport FReport;       // main-loop thread
    TPulseConnection FConnection; // last: its thread ends before the members above go
};
