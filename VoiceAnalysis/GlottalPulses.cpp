/*
 * Places pulse times within a voiced stretch, and cuts a contour into such stretches.
 * TGlottalPulses::Of starts at the strongest excursion near the middle and walks left, then right:
 * PitchAt gives the period, BestMatch finds the similar period of sound further on, and thresholds
 * decide whether that time becomes a pulse. TView translates between seconds and recording sample
 * indices. lastRightSeconds carries state from one stretch to the next, so stretches must come in
 * time order.
 */
#include "VoiceAnalysis/GlottalPulses.h"

#include "VoiceAnalysis/ParabolicPeak.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double EarliestPeriods = 0.8, LatestPeriods = 1.25; // where the next pulse is looked for
constexpr double LeastCorrelation = 0.3, LeastEdgeCorrelation = 0.7;
constexpr double LeastPeakShare = 0.01, LeastEdgePeakShare = 0.023333;

// The sound, indexed by recording sample.
class TView
{
public:
    explicit TView(const TGlottalPulses::TSound& sound)
        : FSound(sound)
    {
    }
    bool Has(long long i) const
    {
        return i >= FSound.First && i < FSound.First + static_cast<long long>(FSound.Samples.size());
    }
    // Unchecked: ask Has first. It returns a reference so that BestMatch can take an address and
    // read on from there.
    const double& operator[](long long i) const { return FSound.Samples[std::size_t(i - FSound.First)]; }
    double TimeOf(double i) const { return (i + 0.5) / FSound.Rate; }
    double IndexOf(double seconds) const { return seconds * FSound.Rate - 0.5; }
    // Low, High and Nearest don't clip, so their results may lie outside the samples held.
    long long Low(double seconds) const { return static_cast<long long>(std::floor(IndexOf(seconds))); }
    long long High(double seconds) const { return static_cast<long long>(std::ceil(IndexOf(seconds))); }
    long long Nearest(double seconds) const { return static_cast<long long>(std::floor(IndexOf(seconds) + 0.5)); }
    double Step() const { return 1 / FSound.Rate; }

private:
    const TGlottalPulses::TSound& FSound;
};

// The contour's pitch at `seconds`, linear between frames; none where the
// nearest frame is unvoiced.
std::optional<double> PitchAt(const TPitchContour& contour, double seconds)
{
    // At place 3.7, with 100 Hz in frame 3 and 110 Hz in frame 4, frame 4 is the nearer one and
    // the phase becomes 0.3, giving 110 + 0.3 * (100 - 110) = 107 Hz.
    const double place = (seconds - contour.FirstSeconds) / contour.StepSeconds;
    const auto left = static_cast<long long>(std::floor(place));
    double phase = place - double(left);
    long long near = left, far = left + 1;
    if (phase >= 0.5) {
        std::swap(near, far);
        phase = 1 - phase;
    }
    const auto frames = static_cast<long long>(contour.Hertz.size());
    if (near < 0 || near >= frames || contour.Hertz[std::size_t(near)] <= 0)
        return std::nullopt;
    const double nearHz = contour.Hertz[std::size_t(near)];
    // An unvoiced or absent far frame holds 0 or nothing, which must not pull the pitch down, so
    // the near one stands alone.
    if (far < 0 || far >= frames || contour.Hertz[std::size_t(far)] <= 0)
        return nearHz;
    return nearHz + phase * (contour.Hertz[std::size_t(far)] - nearHz);
}

// The time of the sound's largest magnitude from `from` to `to` seconds,
// improved by a parabola.
double Extremum(const TView& view, double from, double to)
{
    long long first = view.Low(from), last = view.High(to);
    // Both ends move inwards to samples that exist; if none does, the middle of the range is the
    // answer.
    while (!view.Has(first) && first < last)
        ++first;
    while (!view.Has(last) && last > first)
        --last;
    if (!view.Has(first))
        return 0.5 * (from + to);
    long long lowest = first, highest = first;
    for (long long i = first + 1; i <= last; ++i) {
        if (view[i] < view[lowest])
            lowest = i;
        if (view[i] > view[highest])
            highest = i;
    }
    // A constant sound has no extreme, so its middle is taken.
    if (view[lowest] == view[highest])
        return view.TimeOf(0.5 * double(first + last));
    const long long extreme = std::abs(view[lowest]) > std::abs(view[highest]) ? lowest : highest;
    // At an end the neighbour may not exist, so no parabola is drawn.
    if (extreme == first || extreme == last)
        return view.TimeOf(double(extreme));
    return view.TimeOf(double(extreme)
                       + TParabolicPeak::Of(view[extreme - 1], view[extreme], view[extreme + 1]).Offset);
}

struct TMatch
{
    double Correlation = -1; // -1: none found
    double Seconds = 0;
    double Peak = 0; // the largest magnitude of the matched period
};

// Where a period of `window` seconds about `from` correlates best with one
// about a time from `earliest` to `latest`.
TMatch BestMatch(const TView& view, double from, double window, double earliest, double latest)
{
    const double half = 0.5 * window;
    const long long left1 = view.Nearest(from - half), right1 = view.Nearest(from + half);
    // At 16 000 samples a second and 100 Hz a period is 160 samples, so the second window starts
    // roughly 128 to 200 samples away from the first, on either side.
    const long long left2First = view.Low(earliest - half), left2Last = view.High(latest - half);
    TMatch match;
    double r1 = 0, r2 = 0, r3 = 0, bestLeft = 0, bestRight = 0, lag = 0;
    const long long length = right1 - left1 + 1;
    // Within the sound both periods are read in a row: the same sums in the
    // same order, without asking at every sample whether it is there.
    const bool firstInside = view.Has(left1) && view.Has(right1);
    // The first window stays put while the second slides, so its energy is summed once.
    double inside1 = 0;
    if (firstInside)
        for (long long i = 0; i < length; ++i)
            inside1 += view[left1 + i] * view[left1 + i];
    for (long long left2 = left2First; left2 <= left2Last; ++left2) {
        double norm1 = 0, norm2 = 0, product = 0, peak = 0;
        if (firstInside && view.Has(left2) && view.Has(left2 + length - 1)) {
            const double* a = &view[left1];
            const double* b = &view[left2];
            norm1 = inside1;
            for (long long i = 0; i < length; ++i) {
                norm2 += b[i] * b[i];
                product += a[i] * b[i];
                peak = std::max(peak, std::abs(b[i]));
            }
        } else {
            // A pair counts only when both samples exist, so the norms and the product cover the
            // same samples.
            for (long long i1 = left1, i2 = left2; i1 <= right1; ++i1, ++i2) {
                if (!view.Has(i1) || !view.Has(i2))
                    continue;
                const double a = view[i1], b = view[i2];
                norm1 += a * a;
                norm2 += b * b;
                product += a * b;
                peak = std::max(peak, std::abs(b));
            }
        }
        // The last three correlations slide along, so a top is recognised one step late, when its
        // right neighbour is known; hence the left2 - 1 below.
        r1 = r2;
        r2 = r3;
        // A zero product also covers silence, where the norms are 0 and the division would not be
        // a number.
        r3 = product != 0 ? product / std::sqrt(norm1 * norm2) : 0.0;
        if (r2 > match.Correlation && r2 >= r1 && r2 >= r3) {
            bestLeft = r1;
            match.Correlation = r2;
            bestRight = r3;
            lag = double(left2 - 1);
            match.Peak = peak;
        }
    }
    if (match.Correlation > -1) {
        const TParabolicPeak top = TParabolicPeak::Of(bestLeft, match.Correlation, bestRight);
        match.Correlation = top.Value;
        lag += top.Offset;
        // The shift between the two window starts is added to `from` itself, so rounding `from` to
        // a sample doesn't build up over the walk.
        match.Seconds = from + (lag - double(left1)) * view.Step();
    }
    return match;
}

} // namespace

std::vector<double> TGlottalPulses::Of(const TSound& sound, const TPitchContour& contour, double fromSeconds,
                                       double toSeconds, double peak, double& lastRightSeconds)
{
    const TView view(sound);
    std::vector<double> pulses;
    const double middle = 0.5 * (fromSeconds + toSeconds);
    const std::optional<double> middleHz = PitchAt(contour, middle);
    // A stretch whose middle reads as unvoiced yields no pulses and leaves lastRightSeconds as it
    // was.
    if (!middleHz)
        return pulses;
    const double start = Extremum(view, middle - 0.5 / *middleHz, middle + 0.5 / *middleHz);
    pulses.push_back(start);
    const auto walk = [&](int direction) {
        double at = start;
        for (;;) {
            // The pitch is read again at each new place, so the period follows the contour;
            // reaching an unvoiced place ends the walk.
            const std::optional<double> hertz = PitchAt(contour, at);
            if (!hertz)
                break;
            const double period = 1 / *hertz;
            const TMatch match = direction < 0
                ? BestMatch(view, at, period, at - LatestPeriods * period, at - EarliestPeriods * period)
                : BestMatch(view, at, period, at + EarliestPeriods * period, at + LatestPeriods * period);
            // No match: that period drops out.
            at = match.Correlation == -1 ? at + direction * period : match.Seconds;
            // Walking left, a pulse the last stretch's right walk added is
            // not added twice.
            const bool fresh = direction > 0 || at - lastRightSeconds > EarliestPeriods * period;
            const auto add = [&] {
                pulses.push_back(at);
                if (direction > 0)
                    lastRightSeconds = at;
            };
            // The first place beyond the stretch ends the walk, and is itself kept only under the
            // stricter edge limits. A step taken without a match has correlation -1 and passes
            // neither test.
            if (direction < 0 ? at < fromSeconds : at > toSeconds) {
                if (match.Correlation > LeastEdgeCorrelation && match.Peak > LeastEdgePeakShare * peak && fresh)
                    add();
                break;
            }
            if (match.Correlation > LeastCorrelation && (match.Peak == 0 || match.Peak > LeastPeakShare * peak)
                && fresh)
                add();
        }
    };
    // Left must go first: the right walk moves lastRightSeconds into this stretch, and left pulses
    // would then be refused as already added.
    walk(-1);
    walk(+1);
    // The left walk appends backwards in time, after the starting pulse.
    std::sort(pulses.begin(), pulses.end());
    pulses.erase(std::unique(pulses.begin(), pulses.end()), pulses.end());
    return pulses;
}

std::vector<TVoicedStretch> TVoicedStretch::Of(const TPitchContour& contour, double seconds)
{
    std::vector<TVoicedStretch> stretches;
    const std::size_t frames = contour.Hertz.size();
    std::size_t i = 0;
    while (i < frames) {
        if (contour.Hertz[i] <= 0) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < frames && contour.Hertz[last + 1] > 0)
            ++last;
        // With frames 0.01 s apart, voiced from 0.50 to 0.80 s, the stretch is 0.495 to 0.805 s.
        const double from = std::max(0.0, contour.SecondsOf(i) - 0.5 * contour.StepSeconds);
        const double to = std::min(seconds, contour.SecondsOf(last) + 0.5 * contour.StepSeconds);
        // A stretch that would begin within the last half step of the recording, or after its end,
        // is left out.
        if (from < seconds - 0.5 * contour.StepSeconds)
            stretches.push_back({from, to});
        i = last + 1;
    }
    return stretches;
}
