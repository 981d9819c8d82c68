#pragma once

#include "Ltas/BlockReader.h"
#include "Ltas/LtasOptions.h"
#include "Ltas/MeasuredPieces.h"
#include "VoiceAnalysis/PitchContour.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

class TPerturbation;
struct TVoicedStretch;

// The jitter and shimmer of a recording, from its glottal pulses: the first
// reading notes the signal's peak; once the pitch contour is known, Finish
// reads the recording again, each measured piece of it (TMeasuredPieces)
// from a little before it, and hands each voiced stretch, with a margin
// each side, to TGlottalPulses and TPerturbation, holding no more than the
// longest stretch (cut at LongestStretchSeconds) in memory. A pipe or a
// device, which cannot be read again, has no jitter and shimmer.
class TPulseInput
{
public:
    static constexpr double LongestStretchSeconds = 20;

    void Add(std::span<const double, TBlockReader::BlockLength> block);

    struct TResult
    {
        std::optional<double> JitterPct;
        std::optional<double> ShimmerPct;
    };
    TResult Finish(const QString& path, const TLtasOptions& options, const TPitchContour& contour,
                   const TMeasuredPieces& pieces) const;

private:
    // Reads `reader`, whose first sample is the range's sample `first`, for
    // `stretches` (in the range's seconds, in order).
    void analyse(TBlockReader& reader, long long first, const std::vector<TVoicedStretch>& stretches,
                 const TPitchContour& contour, TPerturbation& perturbation) const;

    double FPeak = 0;
};
