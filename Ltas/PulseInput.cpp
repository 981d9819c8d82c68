#include "Ltas/PulseInput.h"

#include "VoiceAnalysis/GlottalPulses.h"
#include "VoiceAnalysis/Perturbation.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace {

constexpr double MarginPeriods = 3; // periods of the floor each side of a stretch
constexpr double Rate = TBlockReader::SampleRate;

// The stretches, those longer than `longest` seconds cut into parts.
std::vector<TVoicedStretch> Stretches(const TPitchContour& contour, double seconds, double longest)
{
    std::vector<TVoicedStretch> parts;
    for (const TVoicedStretch& stretch : TVoicedStretch::Of(contour, seconds))
        for (double from = stretch.FromSeconds; from < stretch.ToSeconds; from += longest)
            parts.push_back({from, std::min(stretch.ToSeconds, from + longest)});
    return parts;
}

} // namespace

void TPulseInput::Add(std::span<const double, TBlockReader::BlockLength> block)
{
    for (const double sample : block)
        FPeak = std::max(FPeak, std::abs(sample));
}

TPulseInput::TResult TPulseInput::Finish(const QString& path, const TLtasOptions& options,
                                         const TPitchContour& contour) const
{
    TResult result;
    // A pipe or a device gives its sound once.
    if (contour.Hertz.empty() || contour.FloorHz <= 0 || !QFileInfo(path).isFile())
        return result;
    TBlockReader reader(path, options.FromSeconds, options.ToSeconds, options.Channel);
    const std::vector<TVoicedStretch> stretches = Stretches(contour, reader.RangeSeconds(), LongestStretchSeconds);
    if (stretches.empty())
        return result;
    const double margin = MarginPeriods / contour.FloorHz;
    const auto firstOf = [&](std::size_t s) {
        return std::max(0LL, static_cast<long long>(std::floor((stretches[s].FromSeconds - margin) * Rate)));
    };
    const auto endOf = [&](std::size_t s) {
        return static_cast<long long>(std::ceil((stretches[s].ToSeconds + margin) * Rate));
    };
    TPerturbation perturbation;
    double lastRight = -1e300;
    std::size_t next = 0;
    std::vector<double> held;
    long long heldFirst = firstOf(0), read = 0;
    const auto analyse = [&](std::size_t s) {
        const TGlottalPulses::TSound sound{held, heldFirst, Rate};
        const std::vector<double> pulses = TGlottalPulses::Of(sound, contour, stretches[s].FromSeconds,
                                                              stretches[s].ToSeconds, FPeak, lastRight);
        perturbation.Add(pulses, sound);
        if (s + 1 < stretches.size()) {
            const long long keep = std::min(firstOf(s + 1), heldFirst + static_cast<long long>(held.size()));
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
            while (next < stretches.size() && read >= endOf(next)) {
                analyse(next++);
                if (next < stretches.size() && heldFirst < firstOf(next) && held.empty())
                    heldFirst = firstOf(next);
            }
        }
    });
    while (next < stretches.size())
        analyse(next++);
    result.JitterPct = perturbation.JitterPct();
    result.ShimmerPct = perturbation.ShimmerPct();
    return result;
}
