#include "sound/pulse/PulseCaptureSource.h"

#include <pulse/error.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

const char* const ClientName = "Vorlena";
const char* const StreamName = "Voice input";

pa_sample_spec PulseSampleFormat(const TWaveFormat& format)
{
    pa_sample_spec sampleFormat{};
    sampleFormat.format = format.BitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleFormat.rate = format.SamplesPerSec;
    sampleFormat.channels = quint8(format.Channels);
    return sampleFormat;
}

// FragmentMs of the format in bytes, whole frames.
quint32 FragmentBytes(const TWaveFormat& format)
{
    const quint32 frames = format.SamplesPerSec * TPulseCaptureSource::FragmentMs / 1000;
    return std::max<quint32>(frames, 1) * format.BlockAlign;
}

} // namespace

TPulseCaptureSource::TPulseCaptureSource(TWaveInDevice& device, const TWaveFormat& format)
    : FDevice(device)
    , FSampleFormat(PulseSampleFormat(format))
    , FFragmentBytes(FragmentBytes(format))
    , FConnection(ClientName, *this, TPulseConnection::TRetry::UntilDisconnected)
{
}

TPulseCaptureSource::~TPulseCaptureSource()
{
    Stop();
}

bool TPulseCaptureSource::Start()
{
    FConnection.Connect();
    return true;
}

void TPulseCaptureSource::Stop()
{
    FConnection.Disconnect();
}

void TPulseCaptureSource::Connected(pa_context* context)
{
    FStream = pa_stream_new(context, StreamName, &FSampleFormat, nullptr);
    if (FStream == nullptr) {
        FConnection.Drop();
        return;
    }
    pa_stream_set_read_callback(FStream, &TPulseCaptureSource::OnRead, this);
    pa_stream_set_state_callback(FStream, &TPulseCaptureSource::OnStreamState, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = UINT32_MAX; // the server's default
    attributes.tlength = UINT32_MAX;
    attributes.prebuf = UINT32_MAX;
    attributes.minreq = UINT32_MAX;
    attributes.fragsize = FFragmentBytes;
    // No device: the server's default source, followed when it changes.
    if (pa_stream_connect_record(FStream, nullptr, &attributes, PA_STREAM_NOFLAGS) < 0)
        FConnection.Drop();
}

void TPulseCaptureSource::Lost(bool unexpected)
{
    if (FStream == nullptr)
        return;
    ReleasePulseStream(FStream);
    if (unexpected)
        FDevice.Interrupted();
}

void TPulseCaptureSource::OnRead(pa_stream* stream, size_t, void* self)
{
    auto& source = *static_cast<TPulseCaptureSource*>(self);
    const void* data = nullptr;
    size_t size = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0 && size > 0) {
        // A hole (no data, a size) is skipped: nothing was recorded there.
        if (data != nullptr)
            source.FDevice.Write(static_cast<const char*>(data), qsizetype(size));
        pa_stream_drop(stream);
    }
}

// The server ended the stream (its source went with no other to move to,
// the stream was killed, or no source was there): the stream is let go at
// once and a new connection records from the default source, as after a
// server's death.
void TPulseCaptureSource::OnStreamState(pa_stream* stream, void* self)
{
    auto& source = *static_cast<TPulseCaptureSource*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (stream != source.FStream || (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED))
        return;
    source.Lost(true);
    source.FConnection.Drop();
}

std::unique_ptr<TWaveInSource> MakeSystemWaveInSource(TWaveInDevice& device, const TWaveFormat& format)
{
    return std::make_unique<TPulseCaptureSource>(device, format);
}
