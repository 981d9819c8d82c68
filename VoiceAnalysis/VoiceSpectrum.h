#pragma once

#include "Spectrum/SpectrumAnalysis.h"
#include "VoiceAnalysis/QuickFourier.h"
#include "base/SoundFormat.h"

#include <array>
#include <span>
#include <vector>

// The spectrum as voice science takes it, made from the 512-sample blocks of
// the input at 16 000 Hz, of a window of WindowLength samples every Step
// samples (the samples before the first count as silence): the window's
// samples less their mean (a constant offset adds nothing, and the silence
// before the first sample stays at that mean), under a Hann taper,
// transformed, and the power of each 15.625 Hz band around a point,
// unweighted: WidePoints values (0 .. 8000 Hz), one spectrum the long-term
// average gates and sums. A value is the root of that power, in 16-bit
// sample units, scaled so that the squares of all values add up to the mean
// square of the windowed samples: a sine of amplitude A gives squares adding
// up to A^2 / 2. The window is four times the chart's block, as a shorter
// one fills the troughs between the harmonics of a sustained vowel; the
// windows overlap by half.
class TVoiceSpectrum
{
public:
    static constexpr int BlockLength = SoundFormat::BlockLength;
    static constexpr int WindowLength = 4 * BlockLength; // samples, 128 ms
    static constexpr int Step = WindowLength / 2;        // samples, 64 ms
    static constexpr int TransformLength = WindowLength; // points, 7.8125 Hz apart
    static constexpr int BinsPerPoint = TransformLength / SpectrumAnalysis::TransformLength;

    TVoiceSpectrum();
    // Takes the next block; true when it completes a window, whose values
    // are then in Spectrum().
    bool Add(std::span<const double, BlockLength> block);
    // WidePoints values.
    const std::vector<double>& Spectrum() const { return FSpectrum; }
    // The power of every bin 0 .. TransformLength / 2 of the last window's
    // transform, in the same units as the squares of the values.
    const std::vector<double>& BinPower() const { return FBinPower; }
    // The largest magnitude among the window's samples.
    double WindowPeak() const { return FWindowPeak; }

private:
    void transform();

    std::vector<double> FWindow;                                  // the Hann weights
    double FWindowEnergy = 0;                                     // the sum of their squares
    std::vector<double> FSamples;                                 // the latest WindowLength samples, oldest first
    std::array<double, WindowLength / BlockLength> FBlockPeaks{}; // of the blocks in FSamples
    int FFresh = 0; // samples since the last window: the first ends Step samples in
    int FHeld = 0;  // of FSamples, the recording's (the rest, before it, silence)
    TQuickFourier FFourier;
    std::vector<double> FBinPower;
    std::vector<double> FSpectrum;
    double FWindowPeak = 0;
};
