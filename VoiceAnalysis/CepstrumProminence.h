#pragma once

#include "VoiceAnalysis/BracketedMedian.h"

#include <vector>

// The cepstral peak prominence of one power cepstrum, as Praat 6.3's
// PowerCepstrum_getPeakProminence takes it with the trend "Exponential
// decay" fitted "Robust slow" from 1 ms to 0 (the end): the cepstrum in dB
// against the logarithm of quefrency gets a Theil-Sen line (the median of
// the pairs' slopes, then the median intercept) over every point but
// quefrency 0 (Praat 6.3 reads the range 1 ms .. 0 as the whole cepstrum);
// the prominence is the highest peak of the cepstrum above that line
// (nothing where it is below) between the periods of the pitch ceiling and
// floor, improved by a parabola through it and its neighbours.
//
// One difference from Praat: the line is fitted to every FitStride-th point
// rather than to all of them (a sixteenth of the pairs), which moves the
// prominence by hundredths of a dB.
class TCepstrumProminence
{
public:
    static constexpr int FitStride = 4;
    // The first point of the stride's: the zero quefrency, spread over the
    // first five by the quefrency average, weighs in the fit as in Praat's.
    static constexpr int FirstFitted = 3;

    // points: the cepstrum's length, quefrency 0 .. (points - 1) *
    // quefrencyStep seconds; the peak is looked for from 1 / ceilingHz to
    // 1 / floorHz.
    TCepstrumProminence(int points, double quefrencyStep, double floorHz, double ceilingHz);

    // The prominence in dB of `power` (points values of a power cepstrum).
    double Of(const std::vector<double>& power);

private:
    int FFirstPeak; // the points the peak is looked for among
    int FLastPeak;
    std::vector<double> FFlat;         // above the line, by point
    std::vector<double> FLogQuefrency; // by point, from 1
    std::vector<double> FFitLog;       // the fitted points' log quefrency
    std::vector<double> FFitDecibels;
    // 1 / (FFitLog[j] - FFitLog[i]) for each pair i < j, the pairs of each
    // i in a run, as FSlopes holds their slopes.
    std::vector<double> FRunReciprocals;
    std::vector<double> FSlopes;
    std::vector<double> FIntercepts;
    TBracketedMedian FSlopeMedian;
    TBracketedMedian FInterceptMedian;
};
