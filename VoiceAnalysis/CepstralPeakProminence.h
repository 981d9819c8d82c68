#pragma once

#include "VoiceAnalysis/CepstrumProminence.h"
#include "VoiceAnalysis/FrameMean.h"
#include "VoiceAnalysis/QuickFourier.h"

#include <deque>
#include <span>
#include <vector>

// The smoothed cepstral peak prominence (CPPS) of a recording, as Praat's
// To PowerCepstrogram: 60, 0.002, 5000, 50 and Get CPPS: "no", 0.01, 0.001,
// 60, 330, 0.05, "parabolic", 0.001, 0, "Exponential decay", "Robust slow"
// compute it, taking the samples as they come, so an hour costs no more
// memory than a second: the recording at 10 000 Hz, pre-emphasised from
// 50 Hz, in 100 ms Gaussian windows every 2 ms (each less its mean, zero
// padded to 1024 points); the power cepstrum of each window (the square of
// the inverse transform of the natural logarithm of its power spectrum);
// each cepstrum averaged with its neighbours over 10 ms and then over
// 1 ms of quefrency; its prominence (TCepstrumProminence, 60 .. 330 Hz);
// the mean over every window, voiced or not.
//
// Differences from Praat: the first window starts at the first sample
// rather than where Praat centres the windows on the recording (at most
// 1 ms later); the windows at either end are averaged with the neighbours
// they have; the quefrency average weighs the 11 points within 0.5 ms of a
// point, the two outermost by half; and the mean is that of every fifth
// window's prominence (ProminenceEvery), which moves it by hundredths of a
// dB on a sustained vowel at a fifth of the cost.
class TCepstralPeakProminence
{
public:
    static constexpr int SampleRate = 10000;  // Hz: twice the 5000 Hz analysed
    static constexpr int WindowLength = 1000; // samples, 100 ms: 2 x 3 periods of 60 Hz
    static constexpr int Step = 20;           // samples, 2 ms
    static constexpr int TransformLength = 1024;
    // Every window's cepstrum is averaged, every fifth one's prominence
    // taken: neighbours 2 ms apart share four fifths of their 10 ms average.
    static constexpr long long ProminenceEvery = 5;

    TCepstralPeakProminence();

    // The next samples, at SampleRate, 1 at full scale as Praat reads a
    // file: the level moves the prominence by a few hundredths of a dB (through the
    // zero quefrency, as in Praat), so it is taken in Praat's unit.
    void Add(std::span<const float> samples);
    // The prominences in dB of the windows of the samples added, once the
    // last is in: their mean, empty when they fill no window.
    TFrameMean Finish();

private:
    void analyseWindow();
    void smoothOldest();
    void dropOldest();

    std::vector<double> FGaussian;
    TQuickFourier FFourier;
    TCepstrumProminence FProminence;
    double FEmphasis;       // the pre-emphasis's factor
    double FLastSample = 0; // before emphasis
    // The emphasised samples from FRingStart on are those since the next
    // window's start; what lies before is dropped now and then.
    std::vector<double> FRing;
    std::size_t FRingStart = 0;
    // The cepstra of the last windows, and which of them is the next to be smoothed.
    std::deque<std::vector<double>> FCepstra;
    std::size_t FNextSmoothed = 0;
    std::vector<double> FSmoothed;
    std::vector<double> FQuefrencySmoothed;
    TFrameMean FProminences;    // of the windows whose prominence is taken
    long long FWindowsSeen = 0; // smoothed or passed over
};
