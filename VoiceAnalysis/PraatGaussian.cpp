/*
 * Builds a bell-shaped weighting window whose peak is 1 and which falls alike on both sides.
 */
#include "VoiceAnalysis/PraatGaussian.h"

#include <cmath>

namespace {

constexpr double EdgeLog = -12.0; // the window's log value at its ends

} // namespace

std::vector<double> PraatGaussian(int length)
{
    std::vector<double> window(std::size_t(length > 0 ? length : 0));
    const double middle = 0.5 * (length + 1), edge = std::exp(EdgeLog);
    for (int i = 1; i <= length; ++i) {
        // The zeros lie one step outside the samples, at i = 0 and length + 1.
        const double x = (i - middle) / (length + 1);
        window[std::size_t(i - 1)] = (std::exp(4 * EdgeLog * x * x) - edge) / (1 - edge);
    }
    return window;
}
