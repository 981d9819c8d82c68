#pragma once

#include "base/SoundFormat.h"

#include <span>

class TFastFourier;

// The step from a block of sound to the chart's trace, the same for the
// window's analysis tick and for the long-term average of a recording: the
// block of SoundFormat::BlockLength samples, followed by as many zeros, is
// transformed (TransformLength points, no window); the chart's trace is the
// weighted amplitude of bins 1 .. points - 1, and its X labels read
// HertzPerPoint hertz per point.
namespace SpectrumAnalysis {

inline constexpr int TransformLength = 2 * SoundFormat::BlockLength;                       // points
inline constexpr double HertzPerPoint = double(SoundFormat::SampleRate) / TransformLength; // Hz per point: 15.625
inline constexpr int WidePoints = TransformLength / 2;                                     // chart points, 0 .. 8000 Hz
inline constexpr int NarrowPoints = WidePoints / 2;                                        // chart points, 0 .. 4000 Hz

// trace[i] := Amplitude(i) * w(i) (TSpectrumWeights) for 1 <= i < size,
// from the transform `fourier` has just executed; trace[0] stays as it is.
// At most WidePoints values.
void WriteWeightedSpectrum(const TFastFourier& fourier, std::span<double> trace);

} // namespace SpectrumAnalysis
