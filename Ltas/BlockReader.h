#pragma once

#include "Ltas/SoundFile.h"
#include "base/SoundFormat.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

// The program's input made from a range of a sound file: mono, 16 000
// samples per second in 16-bit sample units, cut into consecutive 512-sample
// blocks. A last partial block is dropped, as capture publishes only full
// blocks.
class TBlockReader
{
public:
    static constexpr int SampleRate = SoundFormat::SampleRate;
    static constexpr int BlockLength = SoundFormat::BlockLength;

    using TBlockSink = std::function<void(std::span<const double, BlockLength> block)>;
    using TProgress = std::function<void(double doneFraction)>;

    // The range runs from `fromSeconds` to `toSeconds` (the end of the file
    // when unset or beyond it); `channel` as TSoundFile takes it. Throws
    // TLtasError for an unreadable file or a range that holds no sample.
    TBlockReader(const QString& path, double fromSeconds, std::optional<double> toSeconds, int channel = 0);

    // Length of the range in seconds of the file.
    double RangeSeconds() const;
    // The file's frame the range starts at.
    sf_count_t FirstFrame() const { return FFirst; }
    // Decodes and converts the range, handing every block to onBlock in
    // order and reporting progress after each chunk read; returns the number
    // of blocks.
    long long ReadBlocks(const TBlockSink& onBlock, const TProgress& onProgress = {});
    // The file, with what has been read of it.
    const TSoundFile& File() const { return FFile; }
    // The frame where decoding ended before the frames the file counts
    // (its data stops short); unset when it did not.
    std::optional<sf_count_t> EndedAt() const { return FEndedAt; }

private:
    TSoundFile FFile;
    sf_count_t FFirst = 0; // first frame of the range
    sf_count_t FEnd = 0;   // frame after the range
    std::optional<sf_count_t> FEndedAt;
};
