/*
 * Reads a sound file through libsndfile and turns it into mono samples, one bounded read at a
 * time. The constructor either leaves an open handle with a positive rate and channel count or
 * throws, so the other methods use both unchecked. ReadMono fetches interleaved floats, checks
 * them against the limit, averages the channels and moves FPosition on. Seek sets the same
 * position, from which the time of a refused sample is worked out.
 */
#include "Ltas/SoundFile.h"

#include "Ltas/LtasError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr float FullScale = 32768.0f;      // 16-bit sample units per unit of libsndfile's float
constexpr sf_count_t MostSamples = 1 << 18; // interleaved samples per read, 1 MiB

} // namespace

TSoundFile::TSoundFile(const QString& path)
    : FPath(path)
{
    if (QFileInfo(path).isDir())
        throw TLtasError(QStringLiteral("cannot read %1: it is a folder, not a sound file").arg(path));
    FFile = sf_open(QFile::encodeName(path).constData(), SFM_READ, &FInfo);
    if (!FFile)
        throw TLtasError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(sf_strerror(nullptr))));
    if (FInfo.samplerate <= 0 || FInfo.channels <= 0) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        sf_close(FFile);
        throw TLtasError(QStringLiteral("cannot read %1: no sample rate or no channel").arg(path));
    }
}

TSoundFile::~TSoundFile()
{
    sf_close(FFile);
}

void TSoundFile::Seek(sf_count_t frame)
{
    if (sf_seek(FFile, frame, SEEK_SET) != frame)
        throw TLtasError(QStringLiteral("cannot seek in %1: %2").arg(FPath, QString::fromLocal8Bit(sf_strerror(FFile))));
    FPosition = frame;
}

sf_count_t TSoundFile::ReadMono(std::vector<float>& mono, sf_count_t maxFrames)
{
    const auto channels = static_cast<std::size_t>(FInfo.channels);
    // Stereo allows 262144 / 2 = 131072 frames per read; the lower bound of 1 holds when the
    // channels outnumber MostSamples or maxFrames is 0.
    maxFrames = std::max<sf_count_t>(1, std::min<sf_count_t>(maxFrames, MostSamples / FInfo.channels));
    FInterleaved.resize(static_cast<std::size_t>(maxFrames) * channels);
    const sf_count_t frames = sf_readf_float(FFile, FInterleaved.data(), maxFrames);
    // A short read by itself is the end of the file; it is a failure only when libsndfile has an
    // error set.
    if (frames < maxFrames && sf_error(FFile) != SF_ERR_NO_ERROR)
        throw TLtasError(QStringLiteral("cannot decode %1: %2").arg(FPath, QString::fromLocal8Bit(sf_strerror(FFile))));
    mono.resize(static_cast<std::size_t>(frames));
    // The mean keeps a signal that is the same on every channel at its level.
    const float scale = FullScale / static_cast<float>(channels);
    // Stereo samples 0.5 and 0.25 sum to 0.75, times 32768 / 2 gives 12288.
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            const float sample = FInterleaved[f * channels + c];
            // Also false for NaN.
            if (!(std::abs(sample) <= MostFullScales))
                refuse(sample, FPosition + sf_count_t(f));
            sum += sample;
        }
        mono[f] = sum * scale;
    }
    // Moved on only after the loop, because refuse needs the position of this read's first frame.
    FPosition += frames;
    return frames;
}

void TSoundFile::refuse(float sample, sf_count_t frame) const
{
    const QString what = std::isnan(sample)   ? QStringLiteral("is not a number")
                         : std::isinf(sample) ? QStringLiteral("is infinite")
                                              : QStringLiteral("is %1 times full scale").arg(double(sample), 0, 'g', 3);
    throw TLtasError(QStringLiteral("%1: the sample at %2 s %3; a recording holds none such")
                         .arg(FPath)
                         .arg(double(frame) / FInfo.samplerate, 0, 'f', 6)
                         .arg(what));
}
