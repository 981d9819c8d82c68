/*
 * Holds a copy of the last transformed block, so a repeated block costs one comparison and leaves
 * the transform untouched.
 */
#include "Spectrum/BlockTransform.h"

#include "FastFourier/FastFourier.h"

#include <algorithm>

bool TBlockTransform::Transform(TFastFourier& fourier, const TBlock& block)
{
    // FTransformed starts as zeros, so without the flag a first block of silence would count as
    // already transformed.
    if (FHasTransformed && block == FTransformed)
        return false;
    const std::size_t count = std::min(block.size(), fourier.Input.size());
    for (std::size_t i = 0; i < count; ++i)
        fourier.Input[i].Re = block[i];
    fourier.Execute();
    FTransformed = block;
    FHasTransformed = true;
    return true;
}
