#pragma once

#include "VoiceAnalysis/PitchCandidates.h"
#include "VoiceAnalysis/PitchContour.h"
#include "VoiceAnalysis/PitchPath.h"
#include "VoiceAnalysis/PitchSettings.h"

#include <span>
#include <vector>

// Praat's Sound: To Pitch (Sound_to_Pitch_any, ac or cc) over a mono sound
// handed on in pieces of any length, holding only the samples the next
// frame reads and the path's open frames, so an hour costs no more memory
// than a minute. The frames are placed as Praat places them, as many as fit
// the sound's length symmetrically, a time step apart; each frame's
// candidates are TPitchCandidates', the path TPitchPath's.
//
// Where it differs from Praat's method:
// - Praat reads every channel of a sound and adds their correlations; this
//   reads the one signal it is given (the command's mono mix).
// - The silence threshold is relative to the sound's largest distance from
//   its mean. Praat takes it over the whole sound before the first frame;
//   given no peak (0), this takes it over the samples read so far (the
//   frames before the loudest moment then count as louder than Praat
//   counts them); given the peak of an earlier reading it is Praat's.
// - The path is settled stretch by stretch (see TPitchPath).
// - Brent's search for a candidate's lag stops at a relative 1.5e-8, the
//   precision at which the correlation's flat top still tells positions
//   apart; Praat asks for 1e-10 and stops where its rounding lets it. The
//   lags agree to 1e-6.
// - A sinc interpolation cut to 2 lags at the end of the lag range is
//   sinc, where Praat switches to a cubic.
// - TPitchSettings::Refine off leaves the search out (Praat always searches).
// - The transforms are this library's own in double precision (TQuickFourier).
// - A ceiling above the Nyquist frequency is clipped before it sets the
//   number of candidates kept (Praat clips it after).
// - Sounds too short for one window give an empty contour (Praat refuses).
//
// Usage: construct with the settings, the rate and the sound's length in
// samples; Add the samples in order; Finish returns the contour.
class TPitchAnalysis
{
public:
    // totalSamples: the sound's length, which places the frames; fewer
    // samples may come (a file cut short): the frames they cannot fill are
    // left out. peak: the sound's largest distance from its mean, or 0.
    TPitchAnalysis(const TPitchSettings& settings, double sampleRate, long long totalSamples, double peak = 0);

    void Add(std::span<const double> samples);
    // The contour of the frames read, with FloorHz and CeilingHz (clipped
    // to the Nyquist frequency) of the analysis; Hertz 0 and Strength the
    // chosen candidate's where unvoiced.
    TPitchContour Finish();

    // Of what was added: the largest distance from the mean, for a second
    // analysis of the same sound.
    double Peak() const;

    // The whole analysis of a sound held in memory.
    static TPitchContour Of(std::span<const double> samples, double sampleRate, const TPitchSettings& settings);

private:
    double secondsOf(long long frame) const { return FFirstSeconds + double(frame) * FStepSeconds; }
    void analyse(bool ended);

    TPitchSettings FSettings;
    TPitchCandidates FCandidates;
    TPitchPath FPath;
    double FStepSeconds;
    double FFirstSeconds = 0;
    long long FFrames = 0; // that fit the announced length
    long long FNextFrame = 0;
    double FGivenPeak;
    std::vector<double> FHeld; // the samples from FHeldFirst on
    long long FHeldFirst = 0;
    long long FAdded = 0;
    double FSum = 0, FLowest = 0, FHighest = 0;
    TPitchFrame FFrame;
};
