#pragma once

#include "VoiceAnalysis/PitchSettings.h"
#include "VoiceAnalysis/QuickFourier.h"

#include <optional>
#include <span>
#include <vector>

// One candidate pitch of a frame: Hertz 0 is the frame unvoiced.
struct TPitchCandidate
{
    double Hertz = 0;
    double Strength = 0; // the correlation at the candidate's period, 0 .. 1
};

// What one frame offers the path finder: the unvoiced candidate first, then
// the correlation's strongest maxima in the order they were found, and the
// frame's peak (half a longest period about its centre) in sample units.
struct TPitchFrame
{
    std::vector<TPitchCandidate> Candidates;
    double LocalPeak = 0;
};

// The candidates of one frame as Praat's Sound: To Pitch finds them, for one
// sample rate and one set of settings: the window (Hann, or Gaussian when
// very accurate) of PeriodsPerWindow periods of the floor, the local mean of
// two longest periods taken off, the autocorrelation through the transform
// divided by the window's own (ac) or the normalised cross-correlation of
// the window with the stretch one lag on (cc), every maximum above half the
// voicing threshold, its lag first from a parabola and then from Brent's
// search on the sinc-interpolated correlation. The samples' positions are
// those of a sound whose sample n lies at (n + 0.5) / rate seconds.
class TPitchCandidates
{
public:
    // Throws std::invalid_argument when the window is under 4 samples long.
    TPitchCandidates(const TPitchSettings& settings, double sampleRate);

    double CeilingHz() const { return FCeilingHz; } // clipped to the Nyquist frequency
    // The length Praat fits frames into a sound by: the window's, or for cc
    // one longest period more.
    double AnalysisSeconds() const;
    // The samples a frame at `seconds` reads: [FirstSample, EndSample).
    long long FirstSample(double seconds) const;
    long long EndSample(double seconds) const;
    // The end of what must be there: the window and its local mean (cc's
    // stretch beyond it is cut where the sound ends).
    long long WindowEndSample(double seconds) const;

    // The frame at `seconds`; `samples` holds the sound from sample
    // `firstIndex` on and must reach EndSample(seconds) or the sound's end.
    void Find(double seconds, std::span<const double> samples, long long firstIndex, TPitchFrame& frame);

private:
    void autocorrelation(std::span<const double> segment);
    void crossCorrelation(std::span<const double> samples, long long firstIndex, double seconds, double mean);
    void pick(TPitchFrame& frame);

    TPitchSettings FSettings;
    double FRate;
    double FCeilingHz;
    int FMaxCandidates;
    int FPeriodSamples;     // of the floor
    int FHalfPeriodSamples; // half of it and one
    int FWindowSamples;     // even
    int FMaximumLag;
    int FInterpolationLags; // the correlation is kept for lags -this .. this
    int FBrentDepth;        // sinc depth of the final search
    std::vector<double> FWindow;
    std::vector<double> FWindowCorrelation; // normalised, by lag
    std::vector<double> FFrame;             // the mean-free (windowed for ac) frame
    std::vector<double> FCorrelation;       // lags -FInterpolationLags .. FInterpolationLags
    std::vector<int> FPeakLags;             // the lag of each candidate
    std::vector<double> FLags;              // ac: the frame's autocorrelation, unnormalised
    std::vector<double> FCentred;           // cc: the mean-free samples the lags reach
    std::optional<TQuickFourier> FFourier;  // ac only: of the padded length
};
