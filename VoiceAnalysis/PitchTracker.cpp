#include "VoiceAnalysis/PitchTracker.h"

#include "VoiceAnalysis/VoiceSpectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Praat's standard settings of To Pitch (ac).
constexpr double SilenceThreshold = 0.03;
constexpr double VoicingThreshold = 0.45;
constexpr double OctaveCost = 0.01;
constexpr double OctaveJumpCost = 0.35;
constexpr double VoicedUnvoicedCost = 0.14;
constexpr double CostTimeStep = 0.01; // s: the frame step the two costs above are given for

constexpr double SampleRate = SoundFormat::SampleRate;
constexpr double FrameStep = double(TVoiceSpectrum::Step) / SampleRate; // s
// The autocorrelation's lags: every second sample, from the bins up to a
// quarter of the transform's.
constexpr int LagStep = 2;
constexpr double LagRate = SampleRate / LagStep;
constexpr int CorrelationLength = TVoiceSpectrum::TransformLength / LagStep; // bins used: 0 .. this / 2

constexpr int SincHalfWidth = 10;   // lags either side in the interpolation
constexpr int RefinementSteps = 16; // each keeps two thirds of the interval: to 0.003 lag

// The autocorrelation between its lags: it holds no frequency above half the
// lag rate, so sinc interpolation (under a smooth taper) gives it back where
// a parabola through three lags misses the peak by a few per cent at the
// highest pitches.
double Interpolated(const std::vector<double>& r, double lag)
{
    const int centre = int(std::floor(lag));
    const double fraction = lag - centre;
    if (fraction == 0)
        return r[std::size_t(centre)];
    // sin(pi (lag - n)) only changes its sign from one n to the next.
    const double sine = std::sin(std::numbers::pi * fraction);
    double sum = 0;
    for (int n = std::max(0, centre - SincHalfWidth + 1); n <= centre + SincHalfWidth && n < int(r.size()); ++n) {
        const double x = lag - n;
        const double sign = (centre - n) % 2 == 0 ? 1.0 : -1.0;
        const double share = x / SincHalfWidth;
        const double taper = (1 - share * share) * (1 - share * share);
        sum += r[std::size_t(n)] * sign * sine / (std::numbers::pi * x) * taper;
    }
    return sum;
}

// The lag of the peak of `r` within one lag of `lag`, and its height.
std::pair<double, double> Peak(const std::vector<double>& r, int lag)
{
    double low = lag - 1.0, high = lag + 1.0;
    for (int step = 0; step < RefinementSteps; ++step) {
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (Interpolated(r, a) < Interpolated(r, b))
            low = a;
        else
            high = b;
    }
    const double peak = (low + high) / 2;
    return {peak, Interpolated(r, peak)};
}

} // namespace

TPitchTracker::TPitchTracker()
    : FFourier(CorrelationLength)
    , FShortestLag(int(std::floor(LagRate / CeilingHz)))
    , FLongestLag(int(std::ceil(LagRate / FloorHz)))
{
    // The Hann window's autocorrelation, so that a frame's can be undone of it.
    constexpr int length = TVoiceSpectrum::WindowLength;
    std::vector<double> window(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n)
        window[std::size_t(n)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / length);
    const int lags = FLongestLag + 1 + SincHalfWidth;
    FWindowCorrelation.resize(std::size_t(lags));
    for (int lag = 0; lag < int(FWindowCorrelation.size()); ++lag) {
        double sum = 0;
        for (int n = 0, other = lag * LagStep; other < length; ++n, ++other)
            sum += window[std::size_t(n)] * window[std::size_t(other)];
        FWindowCorrelation[std::size_t(lag)] = sum;
    }
    const double atZero = FWindowCorrelation.front();
    for (double& value : FWindowCorrelation)
        value /= atZero;
    FCorrelation.resize(FWindowCorrelation.size());
}

void TPitchTracker::AddFrame(const std::vector<double>& binPower, double windowPeak)
{
    // The power is real and even, so the transform is the autocorrelation.
    const std::size_t size = FFourier.Input.size();
    for (std::size_t j = 0; j <= size / 2; ++j) {
        FFourier.Input[j] = binPower[j];
        if (j != 0 && j != size / 2)
            FFourier.Input[size - j] = binPower[j];
    }
    FFourier.Execute();
    const double energy = FFourier.Output[0].Re;
    for (std::size_t lag = 0; lag < FCorrelation.size(); ++lag)
        FCorrelation[lag] = energy > 0 ? FFourier.Output[lag].Re / energy / FWindowCorrelation[lag] : 0.0;
    FFrames.push_back(candidates(FCorrelation));
    FPeaks.push_back(float(windowPeak));
}

TPitchTracker::TFrame TPitchTracker::candidates(const std::vector<double>& r) const
{
    TFrame frame{};
    for (int lag = std::max(1, FShortestLag); lag <= FLongestLag; ++lag) {
        const auto index = static_cast<std::size_t>(lag);
        const double before = r[index - 1], at = r[index], after = r[index + 1];
        if (!(at > 0.5 * VoicingThreshold && at > before && at >= after))
            continue;
        const auto [peakLag, height] = Peak(r, lag);
        const double hertz = LagRate / peakLag;
        if (hertz < FloorHz || hertz > CeilingHz)
            continue;
        const double strength = std::min(1.0, height) - OctaveCost * std::log2(FloorHz / hertz);
        // Keep the strongest: replace the weakest when it is weaker.
        auto weakest = std::min_element(frame.begin(), frame.end(), [](const TCandidate& a, const TCandidate& b) {
            return (a.Hertz == 0 ? -1.0f : a.Strength) < (b.Hertz == 0 ? -1.0f : b.Strength);
        });
        if (weakest->Hertz == 0 || weakest->Strength < strength)
            *weakest = {float(hertz), float(strength)};
    }
    return frame;
}

std::vector<double> TPitchTracker::VoicedPitch() const
{
    std::vector<double> voiced = FramePitch();
    std::erase(voiced, 0.0);
    return voiced;
}

std::vector<double> TPitchTracker::FramePitch() const
{
    if (FFrames.empty())
        return {};
    const double globalPeak = *std::max_element(FPeaks.begin(), FPeaks.end());
    const double costScale = CostTimeStep / FrameStep;
    const double jumpCost = OctaveJumpCost * costScale;
    const double voicingCost = VoicedUnvoicedCost * costScale;

    // States per frame: the voiced candidates, then unvoiced (last).
    constexpr int states = MostCandidates + 1;
    constexpr int unvoiced = MostCandidates;
    const auto strength = [&](std::size_t frame, int state) {
        if (state == unvoiced) {
            const double local = globalPeak > 0 ? FPeaks[frame] / globalPeak : 0.0;
            return VoicingThreshold + std::max(0.0, 2 - local / (SilenceThreshold / (1 + VoicingThreshold)));
        }
        const TCandidate& candidate = FFrames[frame][std::size_t(state)];
        return candidate.Hertz == 0 ? -std::numeric_limits<double>::infinity() : double(candidate.Strength);
    };
    const auto transition = [&](std::size_t frame, int from, int to) {
        const bool fromVoiced = from != unvoiced, toVoiced = to != unvoiced;
        if (fromVoiced != toVoiced)
            return voicingCost;
        if (!fromVoiced)
            return 0.0;
        return jumpCost
            * std::abs(std::log2(double(FFrames[frame - 1][std::size_t(from)].Hertz)
                                 / double(FFrames[frame][std::size_t(to)].Hertz)));
    };

    std::vector<std::array<std::uint8_t, states>> back(FFrames.size());
    std::array<double, states> score{};
    for (int s = 0; s < states; ++s)
        score[std::size_t(s)] = strength(0, s);
    for (std::size_t frame = 1; frame < FFrames.size(); ++frame) {
        std::array<double, states> next{};
        for (int to = 0; to < states; ++to) {
            double best = -std::numeric_limits<double>::infinity();
            int from = unvoiced;
            for (int s = 0; s < states; ++s) {
                if (std::isinf(score[std::size_t(s)]))
                    continue;
                const double value = score[std::size_t(s)] - transition(frame, s, to);
                if (value > best) {
                    best = value;
                    from = s;
                }
            }
            next[std::size_t(to)] = best + strength(frame, to);
            back[frame][std::size_t(to)] = std::uint8_t(from);
        }
        score = next;
    }
    int state = int(std::max_element(score.begin(), score.end()) - score.begin());
    std::vector<double> pitch;
    for (std::size_t frame = FFrames.size(); frame-- > 0;) {
        pitch.push_back(state == unvoiced ? 0.0 : FFrames[frame][std::size_t(state)].Hertz);
        state = back[frame][std::size_t(state)];
    }
    std::reverse(pitch.begin(), pitch.end());
    return pitch;
}
