/*
 * Turns a spectrum's peak into a threshold candidate and raises the threshold to it. The threshold
 * never falls here, so a new calibration must start from a threshold its caller has lowered.
 */
#include "Spectrum/NoiseGate.h"

#include "base/Nearest.h"

namespace {

constexpr long double Headroom = 1.25L;

} // namespace

std::int32_t NoiseGate::Candidate(double peakY)
{
    return Nearest(static_cast<long double>(peakY) * Headroom);
}

void NoiseGate::MeasureStep(int step, const std::function<double()>& peakY, std::int32_t& candidate,
                            std::int32_t& threshold)
{
    if (step >= FirstMeasuringStep)
        candidate = Candidate(peakY());
    if (threshold < candidate)
        threshold = candidate;
}
