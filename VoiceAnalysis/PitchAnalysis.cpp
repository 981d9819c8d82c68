/*
 * Runs a pitch analysis over samples that arrive in pieces. The constructor fixes the number and
 * position of the frames from the announced length. Add updates the sound's statistics and buffers
 * the samples, and analyse takes each frame whose samples are in from the candidates to the path,
 * then drops what later frames do not read. Finish flushes the remaining frames and hands over the
 * contour.
 */
#include "VoiceAnalysis/PitchAnalysis.h"

#include <algorithm>
#include <cmath>

TPitchAnalysis::TPitchAnalysis(const TPitchSettings& settings, double sampleRate, long long totalSamples, double peak)
    : FSettings(settings)
    , FCandidates(settings, sampleRate)
    , FPath(settings, FCandidates.CeilingHz(), settings.StepSeconds())
    , FStepSeconds(settings.StepSeconds())
    , FGivenPeak(peak)
{
    // Praat's Sampled_shortTermAnalysis: the frames centred in the sound.
    const double seconds = double(totalSamples) / sampleRate;
    const double window = FCandidates.AnalysisSeconds();
    if (seconds >= window) {
        // With 1 s of sound, a window of 0.045 s and a step of 0.01 s, 96 frames fit. The first is
        // centred at 0.025 s and the last at 0.975 s, equally far from both ends.
        FFrames = static_cast<long long>(std::floor((seconds - window) / FStepSeconds)) + 1;
        FFirstSeconds = 0.5 * seconds - 0.5 * double(FFrames) * FStepSeconds + 0.5 * FStepSeconds;
    }
    FPath.Contour().Hertz.reserve(std::size_t(FFrames));
    FPath.Contour().Strength.reserve(std::size_t(FFrames));
}

double TPitchAnalysis::Peak() const
{
    if (FAdded == 0)
        return 0;
    const double mean = FSum / double(FAdded);
    return std::max(FHighest - mean, mean - FLowest);
}

void TPitchAnalysis::Add(std::span<const double> samples)
{
    if (samples.empty())
        return;
    // Starting from the first sample keeps 0 from posing as an extreme in a sound that never
    // reaches it.
    if (FAdded == 0)
        FLowest = FHighest = samples.front();
    for (double sample : samples) {
        FSum += sample;
        FLowest = std::min(FLowest, sample);
        FHighest = std::max(FHighest, sample);
    }
    FAdded += static_cast<long long>(samples.size());
    FHeld.insert(FHeld.end(), samples.begin(), samples.end());
    analyse(false);
}

void TPitchAnalysis::analyse(bool ended)
{
    const long long heldEnd = FHeldFirst + static_cast<long long>(FHeld.size());
    const double peak = FGivenPeak > 0 ? FGivenPeak : Peak();
    for (; FNextFrame < FFrames; ++FNextFrame) {
        const double seconds = secondsOf(FNextFrame);
        // At the end the cross-correlation's stretch may be cut short, as
        // Praat cuts it at the sound's end; the window itself must be there.
        if (FCandidates.EndSample(seconds) > heldEnd && (!ended || FCandidates.WindowEndSample(seconds) > heldEnd))
            break;
        FCandidates.Find(seconds, FHeld, FHeldFirst, FFrame);
        // The frame's peak is taken about its own local mean, so it can exceed the sound's peak;
        // the ratio is capped at 1.
        FPath.Add(FFrame, peak > 0 ? std::min(1.0, FFrame.LocalPeak / peak) : 0.0);
    }
    // Keep only what the next frame reads.
    const long long keepFrom = FNextFrame < FFrames ? FCandidates.FirstSample(secondsOf(FNextFrame)) : heldEnd;
    // Frame positions only grow, so nothing before the next frame's first sample is read again.
    // FHeldFirst moves along with the erased samples to keep sample indices absolute.
    if (keepFrom > FHeldFirst) {
        const long long drop = std::min(keepFrom, heldEnd) - FHeldFirst;
        FHeld.erase(FHeld.begin(), FHeld.begin() + std::ptrdiff_t(drop));
        FHeldFirst += drop;
    }
}

TPitchContour TPitchAnalysis::Finish()
{
    analyse(true);
    FPath.Finish();
    // The contour is moved out of the path, so Finish can be called only once.
    TPitchContour contour = std::move(FPath.Contour());
    contour.FirstSeconds = FFirstSeconds;
    contour.StepSeconds = FStepSeconds;
    contour.FloorHz = FSettings.FloorHz;
    contour.CeilingHz = FCandidates.CeilingHz();
    return contour;
}

TPitchContour TPitchAnalysis::Of(std::span<const double> samples, double sampleRate, const TPitchSettings& settings)
{
    TPitchAnalysis analysis(settings, sampleRate, static_cast<long long>(samples.size()));
    // A single Add takes in all samples before the first frame is analysed, so here the silence
    // threshold does rest on the whole sound's peak.
    analysis.Add(samples);
    return analysis.Finish();
}
