#include "Spectrum/NoiseGate.h"

#include "base/Nearest.h"

namespace {

constexpr long double Headroom = 1.25L;

} // namespace

std::int32_t NoiseGate::Candidate(double peakY)
{
    return Nearest(static_cast<long double>(peakY) * Headroom);
}
