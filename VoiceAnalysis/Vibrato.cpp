/*
 * Measures how fast and how far a pitch contour swings. Of cuts the contour into runs of frames
 * with a pitch above 0 and hands those that are long enough to SwingsOf, which flattens a run to
 * cents about its fitted line, smooths it and cuts it at its upward zero crossings. A run that
 * fails the tests for regularity, rate or extent comes back as zeros, so it adds nothing to the
 * sums. Of divides only at the end, which weighs long runs by their number of swings.
 */
#include "VoiceAnalysis/Vibrato.h"

#include "VoiceAnalysis/ParabolicPeak.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::size_t LeastSwings = 3;
constexpr double SmoothingSeconds = 0.04; // the pitch's frame-to-frame unrest averaged out

// The mean of the `width` values about each (fewer at the ends).
std::vector<double> MovingMean(const std::vector<double>& values, std::size_t width)
{
    // An odd width gives a window centred on the value, and a width of 1 returns the values
    // unchanged.
    const std::size_t half = width / 2;
    std::vector<double> mean(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t from = i >= half ? i - half : 0, to = std::min(values.size(), i + half + 1);
        double sum = 0;
        for (std::size_t j = from; j < to; ++j)
            sum += values[j];
        mean[i] = sum / double(to - from);
    }
    return mean;
}

// The cents of `hertz` about the least-squares line through them.
std::vector<double> CentsAboutLine(const std::vector<double>& hertz)
{
    const std::size_t n = hertz.size();
    std::vector<double> cents(n);
    double meanX = 0, meanY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The logarithm needs values above 0, which Of ensures by its choice of frames. The
        // reference of 1 Hz drops out when the mean is taken off.
        cents[i] = 1200 * std::log2(hertz[i]);
        meanX += double(i) / double(n);
        meanY += cents[i] / double(n);
    }
    double xy = 0, xx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        xy += (double(i) - meanX) * (cents[i] - meanY);
        xx += (double(i) - meanX) * (double(i) - meanX);
    }
    // A single value has no spread in x, and a slope of 0 avoids dividing by zero.
    const double slope = xx > 0 ? xy / xx : 0;
    for (std::size_t i = 0; i < n; ++i)
        cents[i] -= meanY + slope * (double(i) - meanX);
    return cents;
}

// The extreme of cents[i] and its neighbours by the parabola through them.
double Improved(const std::vector<double>& cents, std::size_t i)
{
    if (i == 0 || i + 1 >= cents.size())
        return cents[i];
    return TParabolicPeak::Of(cents[i - 1], cents[i], cents[i + 1]).Value;
}

struct TSwings
{
    double Seconds = 0; // from the first upward crossing to the last
    int Count = 0;
    double ExtentSum = 0; // cents
};

// The swings of one stretch; none when they are not a vibrato.
TSwings SwingsOf(const std::vector<double>& hertz, double stepSeconds)
{
    // Setting the lowest bit makes the width odd: steps of 0.01 s give 4, then 5 frames. Steps too
    // long for the smoothing give 1.
    const auto width = std::max<std::size_t>(1, std::size_t(std::lround(SmoothingSeconds / stepSeconds)) | 1);
    const std::vector<double> cents = MovingMean(CentsAboutLine(hertz), width);
    std::vector<double> crossings; // in frames, between frames by the line through them
    // With one side strict, a frame at exactly 0 is counted once. From -3 at frame 10 to 1 at
    // frame 11 the crossing is 10 + 3/4 = 10.75.
    for (std::size_t i = 1; i < cents.size(); ++i)
        if (cents[i - 1] < 0 && cents[i] >= 0)
            crossings.push_back(double(i - 1) + cents[i - 1] / (cents[i - 1] - cents[i]));
    TSwings swings;
    if (crossings.size() < LeastSwings + 1)
        return swings;
    std::vector<double> lengths;
    double extentSum = 0;
    for (std::size_t c = 1; c < crossings.size(); ++c) {
        lengths.push_back((crossings[c] - crossings[c - 1]) * stepSeconds);
        // Only whole frames between the crossings are searched: 10.75 to 20.4 gives frames 11 to
        // 20.
        const auto from = static_cast<std::size_t>(std::ceil(crossings[c - 1]));
        const auto to = static_cast<std::size_t>(std::floor(crossings[c]));
        std::size_t high = from, low = from;
        for (std::size_t i = from; i <= to && i < cents.size(); ++i) {
            if (cents[i] > cents[high])
                high = i;
            if (cents[i] < cents[low])
                low = i;
        }
        extentSum += 0.5 * (Improved(cents, high) - Improved(cents, low));
    }
    const double seconds = (crossings.back() - crossings.front()) * stepSeconds;
    const double mean = seconds / double(lengths.size());
    const double rate = 1 / mean;
    // The moving mean takes sinc(rate x width) off a sine's swing: given back.
    const double spread = std::numbers::pi * rate * double(width) * stepSeconds;
    const double restore = spread / std::sin(spread);
    extentSum *= restore;
    const double extent = extentSum / double(lengths.size());
    const bool regular = std::all_of(lengths.begin(), lengths.end(), [&](double length) {
        return std::abs(length - mean) <= TVibrato::MostIrregularity * mean;
    });
    // The extent is tested after the smoothing's loss is restored. The result is still all zeros
    // here.
    if (!regular || rate < TVibrato::LowestHz || rate > TVibrato::HighestHz || extent < TVibrato::LeastCents)
        return swings;
    swings.Seconds = seconds;
    swings.Count = int(lengths.size());
    swings.ExtentSum = extentSum;
    return swings;
}

} // namespace

TVibrato TVibrato::Of(const TPitchContour& contour)
{
    TVibrato vibrato;
    if (contour.StepSeconds <= 0)
        return vibrato;
    // Three swings at 3.5 Hz last 0.857 s, which is 86 frames at steps of 0.01 s.
    const auto shortest = static_cast<std::size_t>(std::ceil(double(LeastSwings) / LowestHz / contour.StepSeconds));
    double seconds = 0, extentSum = 0;
    int count = 0;
    std::size_t i = 0;
    while (i < contour.Hertz.size()) {
        std::size_t end = i;
        while (end < contour.Hertz.size() && contour.Hertz[end] > 0)
            ++end;
        if (end - i >= shortest) {
            const std::vector<double> stretch(contour.Hertz.begin() + std::ptrdiff_t(i),
                                              contour.Hertz.begin() + std::ptrdiff_t(end));
            const TSwings swings = SwingsOf(stretch, contour.StepSeconds);
            seconds += swings.Seconds;
            extentSum += swings.ExtentSum;
            count += swings.Count;
        }
        // At an unvoiced frame end equals i, so the step of one keeps the loop moving.
        i = std::max(end, i + 1);
    }
    if (count == 0)
        return vibrato;
    // Four swings in 0.8 s and six in 1 s give 10 / 1.8 = 5.56 Hz, not the 5.5 of the two rates'
    // plain mean.
    vibrato.RateHz = double(count) / seconds;
    vibrato.ExtentCents = extentSum / double(count);
    return vibrato;
}
