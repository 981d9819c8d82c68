#include "Ltas/SoundFile.h"

#include "Ltas/LtasError.h"

#include "Ltas/FileName.h"
#include "Ltas/HeaderLength.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

constexpr float FullScale = 32768.0f;       // 16-bit sample units per unit of libsndfile's float
constexpr sf_count_t MostSamples = 1 << 18; // interleaved samples per read, 1 MiB
// The largest positive 16-bit sample, the lowest magnitude that counts as full
// scale: a clipped 16-bit recording holds it or -32768.
constexpr float FullScaleMagnitude = 32767.0f / 32768.0f;

std::mutex OpenMutex; // one sf_open at a time

// What a chunk's samples say of the recording. The sums run in Lanes
// independent parts, so the loop keeps several in flight (or in one vector
// register) instead of waiting on one long chain of additions; a chunk of
// MostSamples keeps each part's float sum to about 1e-4 of the whole.
constexpr std::size_t Lanes = 8;

struct TChunkStats
{
    bool Refused = false;    // a sample not a number, infinite, or past MostFullScales
    long long FullScale = 0; // samples at full scale
    long long NonZero = 0;
    double Squares = 0;
};

// Every Stride-th of `count` samples (Stride 0: every `stride`-th); with
// Stride 1 (all channels) the compiler reads eight in a row.
template <std::size_t Stride> TChunkStats StatsOf(const float* samples, std::size_t count, std::size_t stride = 0)
{
    const std::size_t step = Stride == 0 ? stride : Stride;
    std::array<float, Lanes> squares{};
    std::array<int, Lanes> refused{}, fullScale{}, nonZero{};
    const auto add = [&](std::size_t lane, float sample) {
        const float magnitude = std::abs(sample);
        // Also true for NaN; the sample is named off this loop.
        refused[lane] |= int(!(magnitude <= TSoundFile::MostFullScales));
        fullScale[lane] += int(magnitude >= FullScaleMagnitude);
        nonZero[lane] += int(sample != 0.0f);
        squares[lane] += sample * sample;
    };
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes)
        for (std::size_t lane = 0; lane < Lanes; ++lane)
            add(lane, samples[(i + lane) * step]);
    for (; i < count; ++i)
        add(0, samples[i * step]);
    TChunkStats stats;
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        stats.Refused |= refused[lane] != 0;
        stats.FullScale += fullScale[lane];
        stats.NonZero += nonZero[lane];
        stats.Squares += double(squares[lane]);
    }
    return stats;
}

// The mean of `used` channels from `first` on, in 16-bit units: it keeps a
// signal that is the same on every channel at its level.
void MixDown(const float* first, std::size_t channels, std::size_t used, std::vector<float>& mono)
{
    const float scale = FullScale / static_cast<float>(used);
    if (channels == 1) {
        std::transform(first, first + mono.size(), mono.begin(), [scale](float sample) { return sample * scale; });
        return;
    }
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < used; ++c)
            sum += first[f * channels + c];
        mono[f] = sum * scale;
    }
}

double SquareSum(const std::vector<float>& mono)
{
    std::array<float, Lanes> squares{};
    std::size_t i = 0;
    for (; i + Lanes <= mono.size(); i += Lanes)
        for (std::size_t lane = 0; lane < Lanes; ++lane)
            squares[lane] += mono[i + lane] * mono[i + lane];
    double sum = 0;
    for (; i < mono.size(); ++i)
        sum += double(mono[i]) * double(mono[i]);
    for (const float lane : squares)
        sum += double(lane);
    return sum;
}

} // namespace

TSoundFile::TSoundFile(const QString& path, int channel)
    : FPath(path)
    , FChannel(channel)
{
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(FileName::Path(path), statusError);
    if (std::filesystem::is_directory(status))
        throw TLtasError(QStringLiteral("cannot read %1: it is a folder, not a sound file").arg(path));
    // libsndfile's own words for these ("System error", "Format not
    // recognised") do not say what is wrong with the file.
    if (!std::filesystem::exists(status))
        throw TLtasError(QStringLiteral("%1: no such file").arg(path));
    FCanReadAgain = std::filesystem::is_regular_file(status);
    if (FCanReadAgain && std::filesystem::file_size(FileName::Path(path), statusError) == 0)
        throw TLtasError(QStringLiteral("%1 is empty (0 bytes)").arg(path));
    QString reason;
    {
        // libsndfile keeps why an open failed in globals of its own, so
        // files opened side by side would read each other's reason.
        const std::lock_guard lock(OpenMutex);
        FFile = sf_open(FileName::Bytes(path).constData(), SFM_READ, &FInfo);
        const int error = sf_error(nullptr);
        if (!FFile)
            reason = error == SF_ERR_UNRECOGNISED_FORMAT || error == SF_ERR_MALFORMED_FILE
                ? QStringLiteral("not a sound file libsndfile reads (%1)")
                      .arg(QString::fromLocal8Bit(sf_strerror(nullptr)))
                : QString::fromLocal8Bit(sf_strerror(nullptr));
    }
    if (!FFile)
        throw TLtasError(QStringLiteral("cannot read %1: %2").arg(path, reason));
    if (FInfo.samplerate <= 0 || FInfo.channels <= 0) {
        sf_close(FFile);
        throw TLtasError(QStringLiteral("cannot read %1: no sample rate or no channel").arg(path));
    }
    if (FInfo.samplerate < LowestRate || FInfo.samplerate > HighestRate) {
        sf_close(FFile);
        throw TLtasError(QStringLiteral("cannot read %1: its header says %2 Hz, a rate no recording has (%3 Hz "
                                        "to %4 MHz): the header is damaged")
                             .arg(path)
                             .arg(FInfo.samplerate)
                             .arg(LowestRate)
                             .arg(HighestRate / 1000000));
    }
    const THeaderLength header = THeaderLength::Of(path, FInfo.samplerate);
    // An Ogg stream cut short has no length libsndfile can tell: it ends
    // where its last whole page does.
    if (FInfo.frames == SF_COUNT_MAX && header.OggLastFrame)
        FInfo.frames = *header.OggLastFrame;
    FOggEndMissing = header.OggEndMissing;
    if (header.AnnouncedSeconds && *header.AnnouncedSeconds > (double(FInfo.frames) + 1) / FInfo.samplerate)
        FAnnouncedSeconds = header.AnnouncedSeconds;
    if (FChannel > FInfo.channels) {
        sf_close(FFile);
        throw TLtasError(QStringLiteral("%1 has %2 channel(s): there is no channel %3")
                             .arg(path)
                             .arg(FInfo.channels)
                             .arg(FChannel),
                         TLtasError::UsageExit);
    }
}

TSoundFile::~TSoundFile()
{
    sf_close(FFile);
}

void TSoundFile::Seek(sf_count_t frame)
{
    if (sf_seek(FFile, frame, SEEK_SET) != frame)
        throw TLtasError(
            QStringLiteral("cannot seek in %1: %2").arg(FPath, QString::fromLocal8Bit(sf_strerror(FFile))));
    FPosition = frame;
}

sf_count_t TSoundFile::ReadMono(std::vector<float>& mono, sf_count_t maxFrames)
{
    const auto channels = static_cast<std::size_t>(FInfo.channels);
    maxFrames = std::max<sf_count_t>(1, std::min<sf_count_t>(maxFrames, MostSamples / FInfo.channels));
    FInterleaved.resize(static_cast<std::size_t>(maxFrames) * channels);
    const sf_count_t frames = sf_readf_float(FFile, FInterleaved.data(), maxFrames);
    if (frames < maxFrames && sf_error(FFile) != SF_ERR_NO_ERROR)
        throw TLtasError(QStringLiteral("cannot decode %1: %2").arg(FPath, QString::fromLocal8Bit(sf_strerror(FFile))));
    mono.resize(static_cast<std::size_t>(frames));
    const std::size_t first = FChannel > 0 ? std::size_t(FChannel - 1) : 0;
    const std::size_t used = FChannel > 0 ? 1 : channels;
    // All channels lie side by side; one is every channels-th sample.
    const TChunkStats stats = FChannel > 0 ? StatsOf<0>(FInterleaved.data() + first, mono.size(), channels)
                                           : StatsOf<1>(FInterleaved.data(), mono.size() * channels);
    MixDown(FInterleaved.data() + first, channels, used, mono);
    FChannelsSquares += stats.Squares;
    FMonoSquares += SquareSum(mono) / double(FullScale) / double(FullScale);
    if (stats.Refused)
        for (std::size_t f = 0; f < mono.size(); ++f)
            for (std::size_t c = first; c < first + used; ++c)
                if (const float sample = FInterleaved[f * channels + c]; !(std::abs(sample) <= MostFullScales))
                    refuse(sample, FPosition + sf_count_t(f));
    FFullScaleSamples += stats.FullScale;
    FNonZeroSamples += stats.NonZero;
    FSamplesRead += frames * sf_count_t(used);
    FFramesRead += frames;
    FPosition += frames;
    return frames;
}

double TSoundFile::ChannelsMeanSquare() const
{
    return FSamplesRead > 0 ? FChannelsSquares / double(FSamplesRead) : 0.0;
}

double TSoundFile::MonoMeanSquare() const
{
    return FFramesRead > 0 ? FMonoSquares / double(FFramesRead) : 0.0;
}

void TSoundFile::refuse(float sample, sf_count_t frame) const
{
    const QString what = std::isnan(sample) ? QStringLiteral("is not a number")
        : std::isinf(sample)                ? QStringLiteral("is infinite")
                                            : QStringLiteral("is %1 times full scale").arg(double(sample), 0, 'g', 3);
    throw TLtasError(QStringLiteral("%1: the sample at %2 s %3; a recording holds none such")
                         .arg(FPath)
                         .arg(double(frame) / FInfo.samplerate, 0, 'f', 6)
                         .arg(what));
}
