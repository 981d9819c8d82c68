#pragma once

#include "base/SoundFormat.h"

#include <QtGlobal>

#include <array>

class TFastFourier;

// The live block's transform, made only when the block is new. Capture
// renews the block about every 128 ms and the analysis reads it about every
// 33 ms, so three reads in four find the block already transformed: the
// transform's Output is then left as it stands, being what a new transform
// would make. Window thread only.
class TBlockTransform
{
public:
    using TBlock = std::array<qint16, SoundFormat::BlockLength>;

    // Writes `block` into the real parts of the start of `fourier`'s input
    // and executes it, unless `block` equals the one it transformed last.
    // `fourier` is always the same transform and nothing else writes it.
    // Returns whether it transformed.
    bool Transform(TFastFourier& fourier, const TBlock& block);

private:
    TBlock FTransformed{};
    bool FHasTransformed = false;
};
