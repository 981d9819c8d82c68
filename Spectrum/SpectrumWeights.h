#pragma once

#include <vector>

// The analysis tick's spectral weighting w(i) = 1 - e^(-0.08 i), which damps
// the lowest bins. The weights are computed once, in extended precision, so
// a tick multiplies instead of calling expl() for every bin; each entry is
// bit-identical to computing it on the spot.
class TSpectrumWeights
{
public:
    explicit TSpectrumWeights(int count = 512);
    // Bin index 0 <= i < Count().
    long double operator[](int i) const { return FWeights[static_cast<std::size_t>(i)]; }
    int Count() const { return static_cast<int>(FWeights.size()); }

    static long double Weight(int i);

private:
    std::vector<long double> FWeights;
};
