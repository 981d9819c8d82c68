#pragma once

#include "Spectrum/SpectrumAnalysis.h"

#include <QtGlobal>

#include <array>
#include <span>

class TFastFourier;

// The live block's weighted spectrum, worked out only when the block is
// new. Capture renews the block about every 128 ms and the analysis reads
// it about every 33 ms, so three reads in four find it worked out already:
// the transform and the weighted spectrum then stand as a new working-out
// would leave them. Window thread only.
class TLiveSpectrum
{
public:
    using TBlock = SoundFormat::TBlock;

    // Writes `block` into the real parts of the start of `fourier`'s input,
    // executes it and weighs its spectrum, unless `published`, the count of
    // blocks published up to this one, is that of the last call: a block is
    // known by its count, never by its samples. `fourier` is always the same
    // transform and nothing else writes it. Returns whether it worked the
    // block out.
    bool Update(TFastFourier& fourier, const TBlock& block, quint64 published);
    // trace[i] := the weighted spectrum at point i for 1 <= i < size, as
    // SpectrumAnalysis::WriteWeightedSpectrum writes it; trace[0] stays.
    void WriteTo(std::span<double> trace) const;

private:
    quint64 FPublished = 0;
    bool FHasBlock = false;
    std::array<double, SpectrumAnalysis::WidePoints> FWeighted{};
};
