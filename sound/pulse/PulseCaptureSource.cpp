#include "sound/pulse/PulseCaptureSource.h"

#include <pulse/error.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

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

// Lets go of an operation whose answer comes to its callback.
void Forget(pa_operation* operation)
{
    if (operation != nullptr)
        pa_operation_unref(operation);
}

// What the user knows the source as: the server's description, or its name.
std::string Description(const pa_source_info& info)
{
    return info.description != nullptr && *info.description != '\0' ? info.description : info.name;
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
    // A change of the default input is told as a change of the server.
    pa_context_set_subscribe_callback(context, &TPulseCaptureSource::OnServerEvent, this);
    Forget(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
    FStream = pa_stream_new(context, StreamName, &FSampleFormat, nullptr);
    if (FStream == nullptr) {
        FConnection.Drop();
        return;
    }
    pa_stream_set_read_callback(FStream, &TPulseCaptureSource::OnRead, this);
    pa_stream_set_state_callback(FStream, &TPulseCaptureSource::OnStreamState, this);
    pa_stream_set_moved_callback(FStream, &TPulseCaptureSource::OnMoved, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = UINT32_MAX; // the server's default
    attributes.tlength = UINT32_MAX;
    attributes.prebuf = UINT32_MAX;
    attributes.minreq = UINT32_MAX;
    attributes.fragsize = FFragmentBytes;
    // No device: the server's default source, followed when it changes.
    // Adjusting the latency makes a sound card's source deliver in time
    // for the fragments; without it PulseAudio leaves the source at its own
    // latency and only cuts what comes late into fragments.
    if (pa_stream_connect_record(FStream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        FConnection.Drop();
}

void TPulseCaptureSource::Lost(TPulseConnection::TLoss loss)
{
    Report(loss);
    EndStream(loss != TPulseConnection::TLoss::Disconnected);
}

void TPulseCaptureSource::Report(TPulseConnection::TLoss loss)
{
    using TLoss = TPulseConnection::TLoss;
    switch (loss) {
    case TLoss::NoServer:
        FReport.NoServer(PulseServerAddress());
        break;
    case TLoss::NoAnswer:
        FReport.NoAnswer(PulseServerAddress());
        break;
    case TLoss::Refused:
        FReport.Refused(PulseServerAddress(), FConnection.ErrorText());
        break;
    case TLoss::ServerGone:
        FReport.ServerGone(PulseServerAddress());
        break;
    case TLoss::Disconnected:
    case TLoss::Dropped: // asked for by this source, which said why
        break;
    }
}

void TPulseCaptureSource::EndStream(bool unexpected)
{
    if (FStream == nullptr)
        return;
    ReleasePulseStream(FStream);
    if (unexpected)
        FDevice.Interrupted();
}

void TPulseCaptureSource::LookAtInputs(pa_context* context)
{
    Forget(pa_context_get_server_info(context, &TPulseCaptureSource::OnServerInfo, this));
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
// A stream that fails because its connection failed is the connection's
// loss, said as such when the connection is dropped.
void TPulseCaptureSource::OnStreamState(pa_stream* stream, void* self)
{
    auto& source = *static_cast<TPulseCaptureSource*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (stream != source.FStream)
        return;
    pa_context* context = pa_stream_get_context(stream);
    if (state == PA_STREAM_READY) {
        source.LookAtInputs(context);
        return;
    }
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED)
        return;
    if (pa_context_get_state(context) == PA_CONTEXT_READY)
        source.FReport.StreamEnded(pa_strerror(pa_context_errno(context)));
    source.EndStream(true);
    source.FConnection.Drop();
}

// The server moved the stream to another source: the default input
// changed, or the one recorded from went.
void TPulseCaptureSource::OnMoved(pa_stream* stream, void* self)
{
    auto& source = *static_cast<TPulseCaptureSource*>(self);
    if (stream == source.FStream)
        source.LookAtInputs(pa_stream_get_context(stream));
}

void TPulseCaptureSource::OnServerEvent(pa_context* context, pa_subscription_event_type_t event, uint32_t, void* self)
{
    if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<TPulseCaptureSource*>(self)->LookAtInputs(context);
}

// The two questions go out together and are answered in order: a new
// default input is said before the stream that follows it.
void TPulseCaptureSource::OnServerInfo(pa_context* context, const pa_server_info* info, void* self)
{
    auto& source = *static_cast<TPulseCaptureSource*>(self);
    if (info != nullptr && info->default_source_name != nullptr)
        Forget(pa_context_get_source_info_by_name(context, info->default_source_name,
                                                  &TPulseCaptureSource::OnDefaultInput, self));
    if (source.FStream != nullptr && pa_stream_get_state(source.FStream) == PA_STREAM_READY)
        Forget(pa_context_get_source_info_by_index(context, pa_stream_get_device_index(source.FStream),
                                                   &TPulseCaptureSource::OnRecordedInput, self));
}

void TPulseCaptureSource::OnDefaultInput(pa_context*, const pa_source_info* info, int last, void* self)
{
    if (last == 0 && info != nullptr)
        static_cast<TPulseCaptureSource*>(self)->FReport.DefaultInput(Description(*info));
}

void TPulseCaptureSource::OnRecordedInput(pa_context*, const pa_source_info* info, int last, void* self)
{
    auto& source = *static_cast<TPulseCaptureSource*>(self);
    if (last == 0 && info != nullptr && source.FStream != nullptr)
        source.FReport.Recording(Description(*info));
}

std::unique_ptr<TWaveInSource> MakeSystemWaveInSource(TWaveInDevice& device, const TWaveFormat& format)
{
    return std::make_unique<TPulseCaptureSource>(device, format);
}
