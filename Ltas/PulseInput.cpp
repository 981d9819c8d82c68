/*
 * Turns the voiced stretches of a pitch contour into jitter and shimmer while holding only a
 * sliding buffer of samples. Add must have had the whole first reading before Finish is called,
 * since the peak it gathers goes into the search for pulses. Finish then opens the recording as
 * one reader, or as one for each piece with voiced stretches, and one TPerturbation gathers the
 * pulses of them all. Positions are samples at 16000 Hz counted from the start of the range, also
 * within a piece.
 */
#include "Ltas/PulseInput.h"

#include "VoiceAnalysis/GlottalPulses.h"
#include "VoiceAnalysis/Perturbation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double MarginPeriods = 3; // periods of the floor each side of a stretch
constexpr double Rate = TBlockReader::SampleRate;
// A piece read again starts this much before its margin, so that the
// converter has settled when its first stretch begins.
constexpr double SettleSeconds = 0.05;

// The stretches within `from` .. `to` seconds, those longer than `longest`
// seconds cut into parts.
std::vector<TVoicedStretch> Stretches(const std::vector<TVoicedStretch>& voiced, double from, double to, double longest)
{
    std::vector<TVoicedStretch> parts;
    for (const TVoicedStretch& stretch : voiced) {
        const double end = std::min(to, stretch.ToSeconds);
        // With a limit of 20 s, a stretch of 45 s gives parts of 20, 20 and 5 s. A stretch wholly
        // outside from .. to starts at or past its end and gives none.
        for (double start = std::max(from, stretch.FromSeconds); start < end; start += longest)
            parts.push_back({start, std::min(end, start + longest)});
    }
    return parts;
}

} // namespace

void TPulseInput::Add(std::span<const double, TBlockReader::BlockLength> block)
{
    for (const double sample : block)
        FPeak = std::max(FPeak, std::abs(sample));
}

TPulseInput::TResult TPulseInput::Finish(const QString& path, const TLtasOptions& options, const TPitchContour& contour,
                                         const TMeasuredPieces& pieces) const
{
    TResult result;
    // A pipe or a device gives its sound once.
    if (contour.Hertz.empty() || contour.FloorHz <= 0 || !pieces.CanReadAgain())
        return result;
    TBlockReader range(path, options.FromSeconds, options.ToSeconds, options.Channel);
    const double seconds = range.RangeSeconds();
    const std::vector<TVoicedStretch> voiced = TVoicedStretch::Of(contour, seconds);
    TPerturbation perturbation;
    if (pieces.Whole()) {
        analyse(range, 0, Stretches(voiced, 0, seconds, LongestStretchSeconds), contour, perturbation);
    } else {
        const int fileRate = range.File().SampleRate();
        const long long align = pieces.AlignSamples();
        // With a floor of 75 Hz this is 3 / 75 + 0.05 = 0.09 s, about 1440 samples.
        const auto lead = static_cast<long long>(std::ceil((MarginPeriods / contour.FloorHz + SettleSeconds) * Rate));
        for (const TMeasuredPieces::TPiece& piece : pieces.Pieces()) {
            const std::vector<TVoicedStretch> stretches = Stretches(voiced, double(piece.First) / Rate,
                                                                    double(piece.End) / Rate, LongestStretchSeconds);
            if (stretches.empty())
                continue;
            // A sample of the file falls on the first one read again.
            const long long first = std::max(0LL, piece.First - lead) / align * align;
            // At 44100 Hz, for instance, 160 samples are exactly 441 frames; a start that had to
            // be rounded would shift the piece against the contour's times.
            const sf_count_t frame = range.FirstFrame() + first * fileRate / TBlockReader::SampleRate;
            const double from = double(frame) / fileRate;
            TBlockReader part(path, from, from + double(piece.End + lead - first) / Rate, options.Channel);
            analyse(part, first, stretches, contour, perturbation);
        }
    }
    result.JitterPct = perturbation.JitterPct();
    result.ShimmerPct = perturbation.ShimmerPct();
    return result;
}

void TPulseInput::analyse(TBlockReader& reader, long long first, const std::vector<TVoicedStretch>& stretches,
                          const TPitchContour& contour, TPerturbation& perturbation) const
{
    // firstOf(0) below needs a stretch to look at.
    if (stretches.empty())
        return;
    const double margin = MarginPeriods / contour.FloorHz;
    const auto firstOf = [&](std::size_t s) {
        return std::max(first, static_cast<long long>(std::floor((stretches[s].FromSeconds - margin) * Rate)));
    };
    const auto endOf = [&](std::size_t s) {
        return static_cast<long long>(std::ceil((stretches[s].ToSeconds + margin) * Rate));
    };
    double lastRight = -1e300;
    std::size_t next = 0;
    std::vector<double> held;
    // held.front() is sample heldFirst of the range, and read is the position of the next sample
    // to come; samples before heldFirst are skipped.
    long long heldFirst = firstOf(0), read = first;
    const auto analyseNext = [&] {
        const std::size_t s = next++;
        const TGlottalPulses::TSound sound{held, heldFirst, Rate};
        const std::vector<double> pulses = TGlottalPulses::Of(sound, contour, stretches[s].FromSeconds,
                                                              stretches[s].ToSeconds, FPeak, lastRight);
        perturbation.Add(pulses, sound);
        if (next < stretches.size()) {
            // The margins of neighbouring stretches can overlap, so what the next one needs stays:
            // with a floor of 75 Hz, a cut at 20 s keeps about the last 0.08 s, 1280 samples.
            const long long keep = std::min(firstOf(next), heldFirst + static_cast<long long>(held.size()));
            if (keep > heldFirst) {
                held.erase(held.begin(),
                           held.begin()
                               + std::ptrdiff_t(
                                   std::min<long long>(keep - heldFirst, static_cast<long long>(held.size()))));
                heldFirst = keep;
            }
        }
    };
    reader.ReadBlocks([&](std::span<const double, TBlockReader::BlockLength> block) {
        for (const double sample : block) {
            if (next < stretches.size() && read >= heldFirst)
                held.push_back(sample);
            ++read;
            // A loop, because more than one short stretch can be complete at the same sample.
            while (next < stretches.size() && read >= endOf(next)) {
                analyseNext();
                if (next < stretches.size() && heldFirst < firstOf(next) && held.empty())
                    heldFirst = firstOf(next);
            }
        }
    });
    // A stretch whose right margin runs past the reader's end never reaches endOf, so it is
    // analysed here with what is held.
    while (next < stretches.size())
        analyseNext();
}
