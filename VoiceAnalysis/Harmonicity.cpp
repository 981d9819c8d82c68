/*
 * Runs the samples through a pitch analysis and averages the harmonicity in dB over its voiced
 * frames; without one the mean is empty.
 */
#include "VoiceAnalysis/Harmonicity.h"

#include <cmath>

namespace {

constexpr double Certain = 1 - 1e-15; // a strength this close to 1 reads as Praat's 150 dB
constexpr double CertainDb = 150;
constexpr double NoneDb = -150; // a strength of 0

} // namespace

THarmonicity::THarmonicity(double sampleRate, long long totalSamples)
    : FAnalysis(TPitchSettings::Harmonicity(TimeStepSeconds, FloorHz, SilenceThreshold, PeriodsPerWindow), sampleRate,
                totalSamples)
{
}

void THarmonicity::Add(std::span<const double> samples)
{
    FAnalysis.Add(samples);
}

TFrameMean THarmonicity::Finish()
{
    const TPitchContour contour = FAnalysis.Finish();
    TFrameMean voiced;
    for (std::size_t i = 0; i < contour.Hertz.size(); ++i) {
        if (contour.Hertz[i] <= 0)
            continue;
        const double r = contour.Strength[i];
        // Strength 0.5 gives 0 dB and 0.99 about 20 dB; both ends are pinned because the logarithm
        // runs to infinity there.
        voiced.Add(r <= 1e-15 ? NoneDb : r > Certain ? CertainDb : 10 * std::log10(r / (1 - r)));
    }
    return voiced;
}
