#include "sound/pulse/PulseFilePlayback.h"

#include "base/Error.h"
#include "base/Nearest.h"

#include <QFile>

#include <pulse/channelmap.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

const char* const ClientName = "Vorlena";
const char* const StreamName = "Wave file";
constexpr pa_usec_t BufferedUs = 200 * PA_USEC_PER_MSEC; // sound queued at the server ahead of the ear

// libsndfile's description of its last failure to open a file.
[[noreturn]] void RaiseLibraryError()
{
    throw TError(QString::fromUtf8(sf_strerror(nullptr)));
}

} // namespace

TPulseFilePlayback::TPulseFilePlayback(SNDFILE* file, const SF_INFO& info)
    : FFile(file)
    , FInfo(info)
    , FConnection(ClientName, *this, TPulseConnection::TRetry::Never)
{
    switch (FInfo.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
        FKind = TSampleKind::Short;
        FFrameBytes = sizeof(short) * size_t(FInfo.channels);
        break;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        FKind = TSampleKind::Int;
        FFrameBytes = sizeof(int) * size_t(FInfo.channels);
        break;
    default:
        FKind = TSampleKind::Float;
        FFrameBytes = sizeof(float) * size_t(FInfo.channels);
        break;
    }
}

TPulseFilePlayback::~TPulseFilePlayback()
{
    FConnection.Disconnect();
    sf_close(FFile);
}

void TPulseFilePlayback::Play()
{
    const TPulseConnection::TLock lock(FConnection);
    if (FPlaying)
        return;
    if (FAtEnd) {
        FAtEnd = false;
        FLastPosition = 0;
        Rewind(0);
    }
    FPlaying = true;
    if (FStream != nullptr) {
        if (pa_operation* operation = pa_stream_cork(FStream, 0, nullptr, nullptr))
            pa_operation_unref(operation);
    } else if (FContext != nullptr) {
        MakeStream(FContext);
    }
    // Connected() makes the stream once the server answers.
    FConnection.Connect();
}

void TPulseFilePlayback::Pause()
{
    const TPulseConnection::TLock lock(FConnection);
    if (!FPlaying)
        return;
    FPlaying = false;
    // Still waiting for the server: no stream is made when it answers.
    if (FStream == nullptr)
        return;
    FLastPosition = std::max(FLastPosition, FramesToMs(FStreamStart + HeardFrames()));
    // A stream still being made refuses this; it corks itself once ready.
    if (pa_operation* operation = pa_stream_cork(FStream, 1, nullptr, nullptr))
        pa_operation_unref(operation);
}

bool TPulseFilePlayback::IsPlaying() const
{
    const TPulseConnection::TLock lock(FConnection);
    return FPlaying;
}

qint64 TPulseFilePlayback::PositionMs() const
{
    const TPulseConnection::TLock lock(FConnection);
    if (FPlaying && FStream != nullptr)
        FLastPosition = std::clamp(FramesToMs(FStreamStart + HeardFrames()), FLastPosition, LengthMs());
    return FLastPosition;
}

qint64 TPulseFilePlayback::LengthMs() const
{
    return FramesToMs(FInfo.frames);
}

void TPulseFilePlayback::Connected(pa_context* context)
{
    FContext = context;
    if (FPlaying && FStream == nullptr)
        MakeStream(context);
}

// The server went (or the player closes): playback ends where the sound
// was, and the next Play connects again.
void TPulseFilePlayback::Lost(TPulseConnection::TLoss)
{
    EndStream();
    FContext = nullptr;
}

// Playback ends where the sound was, and the next Play carries on from there.
void TPulseFilePlayback::EndStream()
{
    if (FStream != nullptr) {
        // A failed stream has no clock any more: the last position read stands in.
        const qint64 lastRead = FLastPosition * FInfo.samplerate / 1000;
        const qint64 heard = std::min<qint64>(std::max(FStreamStart + HeardFrames(), lastRead), FInfo.frames);
        if (FPlaying)
            FLastPosition = std::max(FLastPosition, FramesToMs(heard));
        ReleasePulseStream(FStream);
        Rewind(heard);
    }
    FPlaying = false;
}

void TPulseFilePlayback::MakeStream(pa_context* context)
{
    pa_sample_spec sampleFormat{};
    sampleFormat.format = FKind == TSampleKind::Short ? PA_SAMPLE_S16NE
        : FKind == TSampleKind::Int                   ? PA_SAMPLE_S32NE
                                                      : PA_SAMPLE_FLOAT32NE;
    sampleFormat.rate = quint32(FInfo.samplerate);
    sampleFormat.channels = quint8(FInfo.channels);
    pa_channel_map map{};
    pa_channel_map_init_extend(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    FStream = pa_stream_new(context, StreamName, &sampleFormat, &map);
    if (FStream == nullptr) {
        FPlaying = false;
        return;
    }
    pa_stream_set_write_callback(FStream, &TPulseFilePlayback::OnWrite, this);
    pa_stream_set_state_callback(FStream, &TPulseFilePlayback::OnStreamState, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = UINT32_MAX; // the server's defaults, but for the latency
    attributes.tlength = quint32(pa_usec_to_bytes(BufferedUs, &sampleFormat));
    attributes.prebuf = UINT32_MAX;
    attributes.minreq = UINT32_MAX;
    attributes.fragsize = UINT32_MAX;
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_ADJUST_LATENCY);
    // No device: the server's default output.
    if (pa_stream_connect_playback(FStream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        ReleasePulseStream(FStream);
        FPlaying = false;
    }
}

// Reads as much of the file as the server asks for, straight into its
// buffer; at the end of the file the stream drains, so the last sample is
// played before the playback counts as ended.
void TPulseFilePlayback::OnWrite(pa_stream* stream, size_t bytes, void* self)
{
    auto& playback = *static_cast<TPulseFilePlayback*>(self);
    while (bytes >= playback.FFrameBytes && !playback.FEndOfFile) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr)
            return;
        const auto frames = sf_count_t(size / playback.FFrameBytes);
        sf_count_t read = 0;
        switch (playback.FKind) {
        case TSampleKind::Short:
            read = sf_readf_short(playback.FFile, static_cast<short*>(data), frames);
            break;
        case TSampleKind::Int:
            read = sf_readf_int(playback.FFile, static_cast<int*>(data), frames);
            break;
        case TSampleKind::Float:
            read = sf_readf_float(playback.FFile, static_cast<float*>(data), frames);
            break;
        }
        if (read > 0)
            pa_stream_write(stream, data, size_t(read) * playback.FFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        else
            pa_stream_cancel_write(stream);
        if (read < frames) {
            playback.FEndOfFile = true;
            if (pa_operation* operation = pa_stream_drain(stream, &TPulseFilePlayback::OnDrained, self))
                pa_operation_unref(operation);
        }
        bytes -= std::min(bytes, size_t(std::max<sf_count_t>(read, 0)) * playback.FFrameBytes);
        if (read <= 0)
            return;
    }
}

void TPulseFilePlayback::OnDrained(pa_stream* stream, int success, void* self)
{
    auto& playback = *static_cast<TPulseFilePlayback*>(self);
    if (!success || stream != playback.FStream)
        return;
    ReleasePulseStream(playback.FStream);
    playback.FPlaying = false;
    playback.FAtEnd = true;
    playback.FLastPosition = playback.LengthMs();
}

void TPulseFilePlayback::OnStreamState(pa_stream* stream, void* self)
{
    auto& playback = *static_cast<TPulseFilePlayback*>(self);
    if (stream != playback.FStream)
        return;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        // A Pause while the stream was being made could not cork it. The
        // cork goes out before the first data, so nothing is heard.
        if (!playback.FPlaying) {
            if (pa_operation* operation = pa_stream_cork(stream, 1, nullptr, nullptr))
                pa_operation_unref(operation);
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // The server ended the stream (its output went, or it was killed):
        // playback ends as when the server goes; the connection stays for
        // the next Play.
        playback.EndStream();
        break;
    default:
        break;
    }
}

qint64 TPulseFilePlayback::HeardFrames() const
{
    pa_usec_t heard = 0;
    if (pa_stream_get_time(FStream, &heard) < 0)
        return 0;
    return qint64(heard * pa_usec_t(FInfo.samplerate) / PA_USEC_PER_SEC);
}

qint64 TPulseFilePlayback::FramesToMs(qint64 frames) const
{
    return Nearest(static_cast<long double>(frames) * 1000 / FInfo.samplerate);
}

void TPulseFilePlayback::Rewind(qint64 frame)
{
    sf_seek(FFile, frame, SEEK_SET);
    FStreamStart = frame;
    FEndOfFile = false;
}

// The file is opened without waiting: a FIFO or a device is refused before
// anything reads it, and libsndfile reads only a regular file.
std::unique_ptr<TFilePlayback> OpenFilePlayback(const QString& path)
{
    if (path.isEmpty())
        throw TError(UnknownErrorText);
    const QByteArray name = QFile::encodeName(path);
    SF_INFO info{};
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Nothing there to wait on: libsndfile says why it cannot be opened.
        if (SNDFILE* file = sf_open(name.constData(), SFM_READ, &info))
            sf_close(file);
        RaiseLibraryError();
    }
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        throw TError(UnknownErrorText);
    }
    SNDFILE* file = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
    if (file == nullptr)
        RaiseLibraryError();
    if (info.samplerate <= 0 || quint32(info.samplerate) > PA_RATE_MAX || info.channels <= 0
        || info.channels > int(PA_CHANNELS_MAX) || info.frames < 0) {
        sf_close(file);
        throw TError(UnknownErrorText);
    }
    return std::make_unique<TPulseFilePlayback>(file, info);
}
