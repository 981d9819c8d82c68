#include "Ltas/SoundFile.h"

#include "Ltas/LtasError.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr float FullScale = 32768.0f;      // 16-bit sample units per unit of libsndfile's float
constexpr sf_count_t MostSamples = 1 << 18; // interleaved samples per read, 1 MiB

} // namespace

TSoundFile::TSoundFile(const QString& path)
    : FPath(path)
{
    FFile = sf_open(QFile::encodeName(path).constData(), SFM_READ, &FInfo);
    if (!FFile)
        throw TLtasError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(sf_strerror(nullptr))));
    if (FInfo.samplerate <= 0 || FInfo.channels <= 0) {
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
    // The mean keeps a signal that is the same on every channel at its level.
    const float scale = FullScale / static_cast<float>(channels);
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c)
            sum += FInterleaved[f * channels + c];
        mono[f] = sum * scale;
    }
    return frames;
}
