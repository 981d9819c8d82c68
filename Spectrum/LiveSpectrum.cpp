/*
 * Update fills FWeighted through the caller's transform, and WriteTo copies from it without
 * transforming, so traces of different lengths can share one working-out.
 */
#include "Spectrum/LiveSpectrum.h"

#include "FastFourier/FastFourier.h"

#include <algorithm>

bool TLiveSpectrum::Update(TFastFourier& fourier, const TBlock& block, quint64 published)
{
    // FPublished starts at 0, so FHasBlock is what lets a first block with count 0 through.
    if (FHasBlock && published == FPublished)
        return false;
    const std::size_t count = std::min(block.size(), fourier.Input.size());
    for (std::size_t i = 0; i < count; ++i)
        fourier.Input[i].Re = block[i];
    fourier.Execute();
    // A transform shorter than the widest chart weighs only the bins it has.
    const std::size_t bins = std::min<std::size_t>(FWeighted.size(), fourier.NumSamples());
    SpectrumAnalysis::WriteWeightedSpectrum(fourier, std::span(FWeighted).first(bins));
    FPublished = published;
    FHasBlock = true;
    return true;
}

void TLiveSpectrum::WriteTo(std::span<double> trace) const
{
    const std::size_t count = std::min(trace.size(), FWeighted.size());
    // For an empty trace the range would run backwards, from 1 to 0.
    if (count > 1)
        std::copy(FWeighted.begin() + 1, FWeighted.begin() + std::ptrdiff_t(count), trace.begin() + 1);
}
