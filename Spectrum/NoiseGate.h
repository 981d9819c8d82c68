#pragma once

#include <cstdint>
#include <functional>

// The noise gate's calibration rule, shared by the program's analysis tick
// and the long-term average of a recording: after a calibration has run
// CalibrationLength steps (ticks of the program, blocks of a recording), the
// threshold is the largest candidate measured on steps FirstMeasuringStep ..
// CalibrationLength - 1. A spectrum whose peak lies below the threshold
// counts as noise; a peak equal to it passes.
namespace NoiseGate {

constexpr int CalibrationLength = 22; // steps, the last 18 of them measuring
constexpr int FirstMeasuringStep = 4; // the step of the first measurement

// The threshold candidate of one measured peak (chart Y units): the peak
// with a quarter of headroom, rounded to the nearest integer, halves to even.
std::int32_t Candidate(double peakY);

// Step `step` (0, 1, ...) of a calibration: on a measuring step the
// candidate becomes that of the step's peak, and the threshold rises to the
// candidate (a candidate from an earlier calibration counts until then).
// peakY is asked only on a measuring step: the chart's PeakY computes its
// ranges to answer.
void MeasureStep(int step, const std::function<double()>& peakY, std::int32_t& candidate, std::int32_t& threshold);

} // namespace NoiseGate
