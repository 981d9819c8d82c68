/*
 * Measures how far the pitch peak of a cepstrum stands above the cepstrum's own trend. The
 * constructor prepares what depends only on length and step: the peak range, the log quefrencies
 * and the reciprocal run of each fitted pair. Of then converts power to dB, takes the median slope
 * and intercept, flattens the cepstrum against that line and returns the highest point left.
 */
#include "VoiceAnalysis/CepstrumProminence.h"

#include "VoiceAnalysis/ParabolicPeak.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PowerFloor = 1e-30; // keeps the logarithm of an empty point finite

double Decibels(double power)
{
    return 10 * std::log10(power + PowerFloor);
}

} // namespace

// With a step of 0.0001 s, 330 Hz and 60 Hz have periods of 30.30 and 166.67 points, so the peak
// is sought from point 31 to 166. The 1e-9 keeps a period that lands on a point from being rounded
// past it.
TCepstrumProminence::TCepstrumProminence(int points, double quefrencyStep, double floorHz, double ceilingHz)
    : FFirstPeak(int(std::ceil(1 / ceilingHz / quefrencyStep - 1e-9)))
    , FLastPeak(std::min(points - 1, int(std::floor(1 / floorHz / quefrencyStep + 1e-9))))
    , FFlat(std::size_t(points))
    , FLogQuefrency(std::size_t(points))
{
    for (int i = 1; i < points; ++i)
        FLogQuefrency[std::size_t(i)] = std::log(i * quefrencyStep);
    for (int i = FirstFitted; i < points; i += FitStride)
        FFitLog.push_back(FLogQuefrency[std::size_t(i)]);
    const std::size_t n = FFitLog.size();
    FFitDecibels.resize(n);
    // The order, i rising and then j, must match the walk in Of; 128 fitted points make 8128
    // pairs.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            FRunReciprocals.push_back(1 / (FFitLog[j] - FFitLog[i]));
    FSlopes.resize(FRunReciprocals.size());
    FIntercepts.resize(n);
}

double TCepstrumProminence::Of(const std::vector<double>& power)
{
    const std::size_t n = FFitLog.size();
    for (std::size_t i = 0; i < n; ++i)
        FFitDecibels[i] = Decibels(power[FirstFitted + i * FitStride]);
    // Each pair's slope, the pairs of a fitted point with the later ones in
    // a run.
    std::size_t pair = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double from = FFitDecibels[i];
        const std::size_t run = n - 1 - i;
        const double* later = FFitDecibels.data() + i + 1;
        const double* reciprocals = FRunReciprocals.data() + pair;
        double* slopes = FSlopes.data() + pair;
        for (std::size_t j = 0; j < run; ++j)
            slopes[j] = (later[j] - from) * reciprocals[j];
        pair += run;
    }
    // The median reorders FSlopes, so its pair order is lost until the next call refills it.
    const double slope = FSlopeMedian.Of(FSlopes);
    for (std::size_t i = 0; i < n; ++i)
        FIntercepts[i] = FFitDecibels[i] - slope * FFitLog[i];
    const double intercept = FInterceptMedian.Of(FIntercepts);

    // The cepstrum above the line, none below it.
    for (int i = std::max(1, FFirstPeak - 1); i <= std::min(int(FFlat.size()) - 1, FLastPeak + 1); ++i) {
        const auto at = std::size_t(i);
        FFlat[at] = std::max(0.0, Decibels(power[at]) - (slope * FLogQuefrency[at] + intercept));
    }
    // The highest point, ends included as they are; a peak inside the range
    // improved by its parabola.
    const auto flat = [&](int i) { return FFlat[std::size_t(i)]; };
    double peak = std::max(flat(FFirstPeak), flat(FLastPeak));
    for (int i = FFirstPeak + 1; i < FLastPeak; ++i) {
        // The strict test on the left counts a plateau once.
        const double left = flat(i - 1), centre = flat(i), right = flat(i + 1);
        if (centre > left && centre >= right)
            peak = std::max(peak, TParabolicPeak::Of(left, centre, right).Value);
    }
    return peak;
}
