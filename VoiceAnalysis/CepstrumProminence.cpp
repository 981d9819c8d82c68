#include "VoiceAnalysis/CepstrumProminence.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PowerFloor = 1e-30; // keeps the logarithm of an empty point finite

double Decibels(double power)
{
    return 10 * std::log10(power + PowerFloor);
}

// The median of `values`, reordering them; the mean of the middle two of an
// even count.
double Median(std::vector<double>& values)
{
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(half), values.end());
    const double upper = values[half];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(half));
    return 0.5 * (lower + upper);
}

} // namespace

TCepstrumProminence::TCepstrumProminence(int points, double quefrencyStep, double floorHz, double ceilingHz)
    : FStep(quefrencyStep)
    , FFirstPeak(int(std::ceil(1 / ceilingHz / quefrencyStep - 1e-9)))
    , FLastPeak(std::min(points - 1, int(std::floor(1 / floorHz / quefrencyStep + 1e-9))))
    , FDecibels(std::size_t(points))
    , FFlat(std::size_t(points))
{
    for (int i = FirstFitted; i < points; i += FitStride)
        FFitLog.push_back(std::log(i * quefrencyStep));
    FFitDecibels.resize(FFitLog.size());
    FSlopes.reserve(FFitLog.size() * (FFitLog.size() - 1) / 2);
    FIntercepts.resize(FFitLog.size());
}

double TCepstrumProminence::Of(const std::vector<double>& power)
{
    for (std::size_t i = 0; i < FDecibels.size(); ++i)
        FDecibels[i] = Decibels(power[i]);
    const std::size_t n = FFitLog.size();
    for (std::size_t i = 0; i < n; ++i)
        FFitDecibels[i] = FDecibels[FirstFitted + i * FitStride];
    FSlopes.clear();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            FSlopes.push_back((FFitDecibels[j] - FFitDecibels[i]) / (FFitLog[j] - FFitLog[i]));
    const double slope = Median(FSlopes);
    for (std::size_t i = 0; i < n; ++i)
        FIntercepts[i] = FFitDecibels[i] - slope * FFitLog[i];
    const double intercept = Median(FIntercepts);

    // The cepstrum above the line, none below it.
    for (int i = std::max(1, FFirstPeak - 1); i <= std::min(int(FFlat.size()) - 1, FLastPeak + 1); ++i)
        FFlat[std::size_t(i)] = std::max(0.0, FDecibels[std::size_t(i)] - (slope * std::log(i * FStep) + intercept));
    // The highest point, ends included as they are; a peak inside the range
    // improved by its parabola.
    const auto flat = [&](int i) { return FFlat[std::size_t(i)]; };
    double peak = std::max(flat(FFirstPeak), flat(FLastPeak));
    for (int i = FFirstPeak + 1; i < FLastPeak; ++i) {
        const double left = flat(i - 1), centre = flat(i), right = flat(i + 1);
        if (!(centre > left && centre >= right))
            continue;
        const double rise = 0.5 * (right - left), bend = 2 * centre - left - right;
        peak = std::max(peak, centre + 0.5 * rise * rise / bend);
    }
    return peak;
}
