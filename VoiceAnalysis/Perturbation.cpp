/*
 * Measures how much neighbouring glottal periods and pulse amplitudes differ, keeping only running
 * sums and the last few pulses. Add feeds each pulse to addPulse for the periods, and where the
 * periods on both sides are regular it takes a windowed level for addAmplitude. JitterPct and
 * ShimmerPct divide the mean differences by the means. State carries over from one Add to the
 * next, so pulses must arrive in time order.
 */
#include "VoiceAnalysis/Perturbation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double WindowShare = 0.2; // of the period each side of a pulse
// IsPeriod tests its neighbours for being above 0, so this value never counts as a neighbour that
// is too different.
constexpr double Undefined = -1;    // no neighbouring period

bool InRange(double period)
{
    return period >= TPerturbation::ShortestPeriod && period <= TPerturbation::LongestPeriod;
}

double Factor(double a, double b)
{
    // The larger over the smaller, so the order of the arguments does not matter and equal values
    // give 1. Callers check the range first, which keeps zero out of the division.
    return a > b ? a / b : b / a;
}

// The root mean square of the sound about `seconds` under a Hann window
// reaching `left` seconds before and `right` after; 0 where it has no sample.
double WindowedRms(const TGlottalPulses::TSound& sound, double seconds, double left, double right)
{
    const auto first = static_cast<long long>(std::floor((seconds - left) * sound.Rate - 0.5));
    const auto last = static_cast<long long>(std::ceil((seconds + right) * sound.Rate - 0.5));
    double sum = 0, windowSum = 0;
    for (long long i = std::max(first, sound.First);
         i <= std::min(last, sound.First + static_cast<long long>(sound.Samples.size()) - 1); ++i) {
        const double t = (double(i) + 0.5) / sound.Rate;
        // The phase runs from -1 to 1 across sides of unequal length, so the window is 1 at the
        // pulse and falls to 0 at either edge.
        const double phase = (t - seconds) / (t < seconds ? left : right);
        const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * phase);
        const double value = sound.Samples[std::size_t(i - sound.First)] * window;
        sum += value * value;
        windowSum += window * window;
    }
    // Dividing by the window's own energy makes a constant sound of level A give A, whatever the
    // window's length.
    return windowSum > 0 ? std::sqrt(sum / windowSum) : 0;
}

} // namespace

void TPerturbation::Add(const std::vector<double>& pulses, const TGlottalPulses::TSound& sound)
{
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        addPulse(pulses[i]);
        // The first and last pulses of a stretch lack a neighbour on one side, so they get no
        // amplitude.
        if (i == 0 || i + 1 == pulses.size())
            continue;
        const double p1 = pulses[i] - pulses[i - 1], p2 = pulses[i + 1] - pulses[i];
        if (InRange(p1) && InRange(p2) && Factor(p1, p2) <= MostPeriodFactor) {
            const double amplitude = WindowedRms(sound, pulses[i], WindowShare * p1, WindowShare * p2);
            if (amplitude > 0)
                addAmplitude(pulses[i], amplitude);
        }
    }
}

void TPerturbation::addPulse(double seconds)
{
    FLast.push_back(seconds);
    // Four pulses span three periods: the one being judged and its two neighbours.
    if (FLast.size() > 4)
        FLast.erase(FLast.begin());
    const std::size_t n = FLast.size();
    if (n < 3)
        return;
    const double p1 = FLast[n - 2] - FLast[n - 3], p2 = FLast[n - 1] - FLast[n - 2];
    if (InRange(p1) && InRange(p2) && Factor(p1, p2) <= MostPeriodFactor) {
        FDifferenceSum += std::abs(p1 - p2);
        ++FDifferences;
    }
    // The period before the newest, now that both its neighbours are known.
    if (IsPeriod(p1, n >= 4 ? FLast[n - 3] - FLast[n - 4] : Undefined, p2)) {
        FPeriodSum += p1;
        ++FPeriods;
    }
}

bool TPerturbation::IsPeriod(double period, double before, double after)
{
    if (!InRange(period))
        return false;
    // A period is dropped only when both neighbours are far from it: 10 ms between 5 and 11 ms
    // stays, since 11 / 10 is within the factor.
    const bool beforeFar = before > 0 && Factor(period, before) > MostPeriodFactor;
    const bool afterFar = after > 0 && Factor(period, after) > MostPeriodFactor;
    return !(beforeFar && afterFar);
}

void TPerturbation::addAmplitude(double seconds, double amplitude)
{
    const double apart = seconds - FLastAmplitudeSeconds;
    // FLastAmplitudeSeconds starts far in the past, so the first amplitude fails the range test
    // and Factor is not called with the initial 0.
    if (InRange(apart) && Factor(FLastAmplitude, amplitude) <= MostAmplitudeFactor) {
        FAmplitudeDifferenceSum += std::abs(FLastAmplitude - amplitude);
        ++FAmplitudeDifferences;
    }
    FLastAmplitudeSeconds = seconds;
    FLastAmplitude = amplitude;
    FAmplitudeSum += amplitude;
    ++FAmplitudes;
}

std::optional<double> TPerturbation::JitterPct() const
{
    // The last period has no next neighbour.
    double periodSum = FPeriodSum;
    long long periods = FPeriods;
    const std::size_t n = FLast.size();
    // Added to local copies, so the members stay as they are and more pulses can still follow.
    if (n >= 2 && IsPeriod(FLast[n - 1] - FLast[n - 2], n >= 3 ? FLast[n - 2] - FLast[n - 3] : Undefined, Undefined)) {
        periodSum += FLast[n - 1] - FLast[n - 2];
        ++periods;
    }
    if (FDifferences < 1 || periods < 1)
        return std::nullopt;
    // Periods of 10, 11 and 10 ms differ by 1 ms twice; their mean is 10.33 ms, so the jitter is
    // about 9.7 %.
    return 100 * (FDifferenceSum / double(FDifferences)) / (periodSum / double(periods));
}

std::optional<double> TPerturbation::ShimmerPct() const
{
    if (FAmplitudeDifferences < 1 || FAmplitudes < 1)
        return std::nullopt;
    return 100 * (FAmplitudeDifferenceSum / double(FAmplitudeDifferences)) / (FAmplitudeSum / double(FAmplitudes));
}
