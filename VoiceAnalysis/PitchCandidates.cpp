/*
 * Finds the pitch candidates of one frame as peaks of a normalised correlation. The constructor
 * derives all lengths from the settings and, for autocorrelation, prepares the window and its
 * transform. The caller uses FirstSample and EndSample to learn which samples a frame reads, then
 * calls Find. Find removes the local mean, measures the local peak, fills FCorrelation by one of
 * two methods and lets pick choose the peaks. The work buffers are members reused from frame to
 * frame, so one object handles one frame at a time.
 */
#include "VoiceAnalysis/PitchCandidates.h"

#include "VoiceAnalysis/ParabolicPeak.h"
#include "VoiceAnalysis/PraatGaussian.h"
#include "VoiceAnalysis/SincInterpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr int StrengthDepth = 30;  // sinc depth of a maximum's first strength
constexpr int NormalDepth = 70;    // of the final search
constexpr int AccurateDepth = 700; // very accurate, and above 0.3 of the sample rate
constexpr double HighShare = 0.3;  // of the sample rate: periods too short for 70 lags
constexpr int LagBlock = 4;        // cc: lags whose products are summed side by side

// The transform length that holds the window and its padding.
int PaddedLength(int windowSamples, double interpolationShare)
{
    // The padding keeps the circular correlation from wrapping round within the lags that are
    // read. A window of 1000 samples with a share of 0.5 needs 1500, so the length becomes 2048.
    int length = 4;
    while (length < windowSamples * (1 + interpolationShare))
        length *= 2;
    return length;
}

// The circular autocorrelation of `fourier`'s input, by lag 0 .. N / 2: the
// inverse transform of its power spectrum, which is real and even, so the
// forward transform of the mirrored power does.
void AutocorrelationOf(TQuickFourier& fourier, std::vector<double>& lags)
{
    fourier.Execute();
    const std::size_t length = fourier.Input.size(), half = length / 2;
    for (std::size_t k = 0; k <= half; ++k) {
        const TComplex& bin = fourier.Output[k];
        fourier.Input[k] = bin.Re * bin.Re + bin.Im * bin.Im;
    }
    for (std::size_t k = half + 1; k < length; ++k)
        fourier.Input[k] = fourier.Input[length - k];
    fourier.Execute();
    lags.resize(half + 1);
    // A constant factor of the transform remains in these values; it cancels because the callers
    // divide by lag 0.
    for (std::size_t k = 0; k <= half; ++k)
        lags[k] = fourier.Output[k].Re;
}

} // namespace

TPitchCandidates::TPitchCandidates(const TPitchSettings& settings, double sampleRate)
    : FSettings(settings)
    , FRate(sampleRate)
{
    const bool crossCorrelation = settings.Method == TPitchSettings::TMethod::CrossCorrelation;
    const bool gauss = !crossCorrelation && settings.VeryAccurate;
    // The Gaussian window is made twice as long; FMaximumLag divides by the same `periods`, so the
    // doubling does not widen the lag range.
    const double periods = settings.PeriodsPerWindow * (gauss ? 2 : 1);
    const double interpolationShare = crossCorrelation ? 1.0 : gauss ? 0.25 : 0.5;
    FBrentDepth = settings.VeryAccurate ? AccurateDepth : NormalDepth;
    FCeilingHz = std::min(settings.CeilingHz, sampleRate / 2);
    // Room for a candidate at every multiple of the floor up to the ceiling
    // (taken within the Nyquist frequency, where Praat takes it as given).
    FMaxCandidates = std::max(settings.MaxCandidates, int(std::floor(FCeilingHz / settings.FloorHz)));
    FPeriodSamples = int(std::floor(sampleRate / settings.FloorHz));
    FHalfPeriodSamples = FPeriodSamples / 2 + 1;
    // At 44100 Hz, a floor of 60 Hz and 3 periods, about 2205 samples give a half of 1101 and a
    // window of 2202. FMaximumLag is then 734 + 2 = 736, just past the floor's period of 735. The
    // length is always even, so a frame's centre falls between two samples.
    const int halfWindow = int(std::floor(periods / settings.FloorHz * sampleRate)) / 2 - 1;
    if (halfWindow < 2)
        throw std::invalid_argument("the pitch analysis window is too short");
    FWindowSamples = 2 * halfWindow;
    FMaximumLag = std::min(int(std::floor(FWindowSamples / periods)) + 2, FWindowSamples);
    FInterpolationLags = int(std::floor(FWindowSamples * interpolationShare));
    FFrame.assign(std::size_t(FWindowSamples), 0.0);
    FCorrelation.assign(2 * std::size_t(FInterpolationLags) + 1, 0.0);
    FPeakLags.reserve(std::size_t(FMaxCandidates));
    // FFourier stays empty for cross-correlation, and the other methods test it to tell which
    // method is in use.
    if (crossCorrelation)
        return;

    if (gauss) {
        FWindow = PraatGaussian(FWindowSamples);
    } else {
        FWindow.resize(std::size_t(FWindowSamples));
        for (int i = 1; i <= FWindowSamples; ++i)
            FWindow[std::size_t(i - 1)] = 0.5 - 0.5 * std::cos(i * 2 * std::numbers::pi / (FWindowSamples + 1));
    }
    FFourier.emplace(PaddedLength(FWindowSamples, interpolationShare));
    std::fill(FFourier->Input.begin(), FFourier->Input.end(), 0.0);
    std::copy(FWindow.begin(), FWindow.end(), FFourier->Input.begin());
    // The window's own correlation, scaled to 1 at lag 0. Tapering weakens the frame's correlation
    // at longer lags, and dividing by this curve undoes that.
    AutocorrelationOf(*FFourier, FWindowCorrelation);
    const double atZero = FWindowCorrelation[0];
    for (double& value : FWindowCorrelation)
        value /= atZero;
}

double TPitchCandidates::AnalysisSeconds() const
{
    const double window = FSettings.PeriodsPerWindow * (FFourier && FSettings.VeryAccurate ? 2 : 1) / FSettings.FloorHz;
    // Cross-correlation compares the window with a copy shifted by up to one period of the floor,
    // so it spans one such period more.
    return FSettings.Method == TPitchSettings::TMethod::CrossCorrelation ? 1 / FSettings.FloorHz + window : window;
}

namespace {

// The sample at or before `seconds`, where sample n lies at (n + 0.5) / rate.
long long SampleBefore(double seconds, double rate)
{
    return static_cast<long long>(std::floor(seconds * rate - 0.5));
}

} // namespace

long long TPitchCandidates::FirstSample(double seconds) const
{
    const long long right = SampleBefore(seconds, FRate) + 1;
    // The local mean reaches back FPeriodSamples and the window half its length, so the longer
    // reach decides. Cross-correlation may start earlier still, at the same start sample that
    // crossCorrelation computes; the two formulas must stay in step.
    long long first = right - std::max(FPeriodSamples, FWindowSamples / 2);
    if (!FFourier)
        first = std::min(first, std::max(0LL, SampleBefore(seconds - 0.5 * AnalysisSeconds(), FRate)));
    return std::max(0LL, first);
}

long long TPitchCandidates::WindowEndSample(double seconds) const
{
    return SampleBefore(seconds, FRate) + std::max(FPeriodSamples, FWindowSamples / 2) + 1;
}

long long TPitchCandidates::EndSample(double seconds) const
{
    long long end = WindowEndSample(seconds);
    if (!FFourier)
        end = std::max(end,
                       std::max(0LL, SampleBefore(seconds - 0.5 * AnalysisSeconds(), FRate)) + FMaximumLag
                           + FWindowSamples);
    return end;
}

void TPitchCandidates::Find(double seconds, std::span<const double> samples, long long firstIndex, TPitchFrame& frame)
{
    const auto at = [&](long long index) {
        const long long offset = index - firstIndex;
        // Samples outside the held stretch read as 0, so a frame near the sound's edge still gets
        // a full window.
        return offset >= 0 && offset < static_cast<long long>(samples.size()) ? samples[std::size_t(offset)] : 0.0;
    };
    const long long left = SampleBefore(seconds, FRate), right = left + 1;
    double mean = 0;
    // Exactly 2 * FPeriodSamples samples, one period of the floor on each side of the centre,
    // matching the divisor below.
    for (long long i = right - FPeriodSamples; i <= left + FPeriodSamples; ++i)
        mean += at(i);
    mean /= 2 * FPeriodSamples;
    const long long start = right - FWindowSamples / 2;
    for (int j = 0; j < FWindowSamples; ++j)
        FFrame[std::size_t(j)] = (at(start + j) - mean) * (FFourier ? FWindow[std::size_t(j)] : 1.0);

    // The index of the sample just left of the frame's centre. The peak is sought about half a
    // floor period to either side of it, not over the whole window.
    const int half = FWindowSamples / 2 - 1;
    frame.LocalPeak = 0;
    for (int j = std::max(0, half - FHalfPeriodSamples);
         j <= std::min(FWindowSamples - 1, half + FHalfPeriodSamples - 1); ++j)
        frame.LocalPeak = std::max(frame.LocalPeak, std::abs(FFrame[std::size_t(j)]));

    // Slot 0 is the unvoiced choice; pick writes only to slots from 1 on, so it survives in every
    // frame.
    frame.Candidates.assign(1, TPitchCandidate{});
    if (frame.LocalPeak == 0)
        return; // silence is unvoiced
    if (FFourier)
        autocorrelation(FFrame);
    else
        crossCorrelation(samples, firstIndex, seconds, mean);
    pick(frame);
}

void TPitchCandidates::autocorrelation(std::span<const double> segment)
{
    std::fill(FFourier->Input.begin(), FFourier->Input.end(), 0.0);
    std::copy(segment.begin(), segment.end(), FFourier->Input.begin());
    AutocorrelationOf(*FFourier, FLags);
    const std::vector<double>& lags = FLags;
    const int middle = FInterpolationLags;
    FCorrelation[std::size_t(middle)] = 1.0;
    for (int lag = 1; lag <= FInterpolationLags; ++lag) {
        const double value = lags[0] > 0 ? lags[std::size_t(lag)] / (lags[0] * FWindowCorrelation[std::size_t(lag)])
                                         : 0;
        // Both halves are filled because the interpolation around a peak reads values on either
        // side, possibly across lag 0.
        FCorrelation[std::size_t(middle) + std::size_t(lag)] = FCorrelation[std::size_t(middle) - std::size_t(lag)] =
            value;
    }
}

void TPitchCandidates::crossCorrelation(std::span<const double> samples, long long firstIndex, double seconds,
                                        double mean)
{
    const long long start = std::max(0LL, SampleBefore(seconds - 0.5 * AnalysisSeconds(), FRate));
    const long long available = firstIndex + static_cast<long long>(samples.size()) - start;
    // At the sound's end fewer samples may be left. The lag range then shrinks, and lags that
    // cannot be computed keep a correlation of 0.
    const int span = int(std::min<long long>(FMaximumLag + FWindowSamples, available));
    const int lags = span - FWindowSamples;
    const double* amp = samples.data() + (start - firstIndex);
    FCentred.resize(std::size_t(std::max(span, 0)));
    for (std::size_t j = 0; j < FCentred.size(); ++j)
        FCentred[j] = amp[j] - mean;
    const double* x = FCentred.data();
    double sumX2 = 0;
    for (int j = 0; j < FWindowSamples && j < span; ++j)
        sumX2 += x[j] * x[j];
    const int middle = FInterpolationLags;
    const int lastLag = std::min(lags, FInterpolationLags);
    std::fill(FCorrelation.begin(), FCorrelation.end(), 0.0);
    // The lags' products in blocks of neighbouring lags, whose sums are
    // independent and so proceed side by side, each in the order of one
    // plain sum; kept in the positive half until they are normalised.
    double* products = FCorrelation.data() + middle;
    int lag = 1;
    for (; lag + LagBlock - 1 <= lastLag; lag += LagBlock) {
        std::array<double, LagBlock> sums{};
        const double* shifted = x + lag;
        for (int j = 0; j < FWindowSamples; ++j) {
            const double value = x[j];
            for (int b = 0; b < LagBlock; ++b)
                sums[std::size_t(b)] += value * shifted[j + b];
        }
        std::copy(sums.begin(), sums.end(), products + lag);
    }
    for (; lag <= lastLag; ++lag) {
        double sum = 0;
        for (int j = 0; j < FWindowSamples; ++j)
            sum += x[j] * x[j + lag];
        products[lag] = sum;
    }
    double sumY2 = sumX2;
    FCorrelation[std::size_t(middle)] = 1.0;
    for (lag = 1; lag <= lastLag; ++lag) {
        const double leaving = x[lag - 1], entering = x[lag - 1 + FWindowSamples];
        // The energy of the shifted window is updated instead of summed anew. For samples 1, 2, 3,
        // 4 and a window of 2, lag 1 gives 5 + 9 - 1 = 13, which is 4 + 9.
        sumY2 += entering * entering - leaving * leaving;
        const double norm = sumX2 * sumY2;
        // Dividing by the energies of both windows makes the value independent of loudness. A
        // product that is not positive, as with a silent window, gives 0 instead of a division by
        // zero.
        const double value = norm > 0 ? products[lag] / std::sqrt(norm) : 0;
        FCorrelation[std::size_t(middle) + std::size_t(lag)] = FCorrelation[std::size_t(middle) - std::size_t(lag)] =
            value;
    }
}

void TPitchCandidates::pick(TPitchFrame& frame)
{
    const std::span<const double> r(FCorrelation);
    const int middle = FInterpolationLags;
    const auto lagValue = [&](int lag) {
        const int at = middle + lag;
        return r[std::size_t(at)];
    };
    const double floorHz = FSettings.FloorHz, octaveCost = FSettings.OctaveCost;
    std::vector<TPitchCandidate>& candidates = frame.Candidates;
    // Runs parallel to the candidates: entry i is the whole lag at which candidate i was found,
    // from which the final search starts. Entry 0 only fills the unvoiced slot.
    FPeakLags.assign(1, 0);
    // The bounds keep lag + 1 inside the correlation array.
    for (int lag = 2; lag < FMaximumLag && lag < FInterpolationLags; ++lag) {
        const double value = lagValue(lag);
        // Strictly above the left neighbour but only at least the right one, so a flat top of two
        // equal values counts once, at its left lag.
        if (!(value > 0.5 * FSettings.VoicingThreshold && value > lagValue(lag - 1) && value >= lagValue(lag + 1)))
            continue;
        // With 0.8, 0.9 and 0.85 at lags 99 to 101, the top lies at 100.17, so at 44100 Hz the
        // pitch is 440.27 Hz rather than 441.
        const double hertz = FRate / (lag + TParabolicPeak::Of(lagValue(lag - 1), value, lagValue(lag + 1)).Offset);
        double strength = SincInterpolate(r, FRate / hertz + middle, StrengthDepth);
        if (strength > 1)
            strength = 1 / strength; // short windows overshoot: reflect about 1
        std::size_t place = 0;
        if (int(candidates.size()) < FMaxCandidates) {
            place = candidates.size();
            candidates.emplace_back();
            FPeakLags.push_back(0);
        } else {
            // The weakest so far gives way, high pitches favoured.
            double weakest = 2;
            for (std::size_t i = 1; i < candidates.size(); ++i) {
                // The logarithm is negative above the floor, so each octave adds one octave cost:
                // with a floor of 75 Hz, a candidate at 300 Hz gains two.
                const double local = candidates[i].Strength - octaveCost * std::log2(floorHz / candidates[i].Hertz);
                if (local < weakest) {
                    weakest = local;
                    place = i;
                }
            }
            if (strength - octaveCost * std::log2(floorHz / hertz) <= weakest)
                place = 0;
        }
        if (place != 0) {
            candidates[place] = {hertz, strength};
            FPeakLags[place] = lag;
        }
    }
    // Without refinement the candidates keep the parabola's frequency and the strength from the
    // shallower interpolation.
    if (!FSettings.Refine)
        return;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const int depth = candidates[i].Hertz > HighShare * FRate ? AccurateDepth : FBrentDepth;
        TCurvePeak peak = ImprovedMaximum(r, FPeakLags[i] + middle, depth);
        // Positions count from the start of the array, where lag 0 sits at `middle`, so that is
        // taken off before converting to a frequency.
        candidates[i].Hertz = FRate / (peak.Position - middle);
        // The search can overshoot 1 again, so the same reflection applies: 1.02 becomes about
        // 0.98.
        candidates[i].Strength = peak.Value > 1 ? 1 / peak.Value : peak.Value;
    }
}
