/*
 * Fills a table with weights that climb from 0 at bin 0 towards 1.
 */
#include "Spectrum/SpectrumWeights.h"

#include <cmath>

namespace {

constexpr long double DampingPerBin = -0.08L;

} // namespace

TSpectrumWeights::TSpectrumWeights(int count)
{
    FWeights.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        FWeights.push_back(Weight(i));
}

// Bin 10 gives 1 - e^(-0.8), about 0.55; bin 0 gives exactly 0.
long double TSpectrumWeights::Weight(int i)
{
    return 1.0L - std::exp(DampingPerBin * static_cast<long double>(i));
}
