/*
 * Turns a time range of a sound file into blocks for a callback. The constructor fixes the range
 * in frames at the file's own rate, refuses one without samples and seeks to its start. ReadBlocks
 * then decodes from there chunk by chunk, resamples and cuts; it does not seek itself, so it
 * relies on the position the constructor left.
 */
#include "Ltas/BlockReader.h"

#include "Ltas/LtasError.h"
#include "Ltas/Resampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr sf_count_t ChunkFrames = 65536; // frames decoded per read, at most

// The frame at `seconds`, nearest with halves to even (the rounding mode in
// force), clamped to the file; 64-bit, as hours of audio exceed int frames.
sf_count_t FrameAt(double seconds, int rate, sf_count_t frames)
{
    const double frame = std::min(seconds * rate, static_cast<double>(frames));
    return static_cast<sf_count_t>(std::nearbyint(frame));
}

} // namespace

TBlockReader::TBlockReader(const QString& path, double fromSeconds, std::optional<double> toSeconds, int channel)
    : FFile(path, channel)
{
    const sf_count_t frames = FFile.Frames();
    FFirst = FrameAt(fromSeconds, FFile.SampleRate(), frames);
    FEnd = toSeconds ? FrameAt(*toSeconds, FFile.SampleRate(), frames) : frames;
    const double length = double(frames) / FFile.SampleRate();
    if (FFirst >= frames) {
        const QString cut = FFile.AnnouncedSeconds()
            ? QStringLiteral(" (it is cut short: its header announces %1 s)").arg(*FFile.AnnouncedSeconds(), 0, 'f', 2)
            : QString();
        throw TLtasError(QStringLiteral("%1 is %2 s long: from %3 s on there is nothing%4")
                             .arg(path)
                             .arg(length)
                             .arg(fromSeconds)
                             .arg(cut));
    }
    // With toSeconds unset FEnd equals frames, and the check above has ruled out FFirst >= frames,
    // so toSeconds is set whenever this branch reads it.
    if (FFirst >= FEnd)
        throw TLtasError(
            QStringLiteral("%1: the range %2 s .. %3 s holds no sample").arg(path).arg(fromSeconds).arg(*toSeconds));
    if (FFirst > 0)
        FFile.Seek(FFirst);
}

double TBlockReader::RangeSeconds() const
{
    return double(FEnd - FFirst) / FFile.SampleRate();
}

long long TBlockReader::ReadBlocks(const TBlockSink& onBlock, const TProgress& onProgress)
{
    TResampler resampler(FFile.SampleRate(), SampleRate);
    std::vector<float> decoded;
    std::vector<float> converted;
    std::array<double, BlockLength> block{};
    long long blocks = 0;
    std::size_t taken = 0; // samples of `converted` already cut into blocks

    const auto cutBlocks = [&] {
        for (; converted.size() - taken >= BlockLength; taken += BlockLength) {
            std::copy_n(converted.begin() + static_cast<std::ptrdiff_t>(taken), BlockLength, block.begin());
            onBlock(block);
            ++blocks;
        }
        // The remainder, under one block, moves to the front so that the next chunk's samples
        // continue it without a gap.
        converted.erase(converted.begin(), converted.begin() + static_cast<std::ptrdiff_t>(taken));
        taken = 0;
    };

    // A chunk converts to at most ChunkFrames samples, whatever the rate.
    const sf_count_t chunk = std::clamp<sf_count_t>(ChunkFrames * FFile.SampleRate() / SampleRate, 1, ChunkFrames);
    for (sf_count_t position = FFirst; position < FEnd;) {
        const sf_count_t read = FFile.ReadMono(decoded, std::min(chunk, FEnd - position));
        if (read == 0) {
            FEndedAt = position; // the file ended before its header said
            break;
        }
        position += read;
        resampler.Process(decoded, converted);
        cutBlocks();
        if (onProgress)
            onProgress(double(position - FFirst) / double(FEnd - FFirst));
    }
    // The resampler still holds the tail of the signal, also after an early end of the data. 16
    // 000 converted samples in all make 31 blocks, and the last 128 are dropped.
    resampler.Flush(converted);
    cutBlocks();
    return blocks;
}
