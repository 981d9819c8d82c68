#pragma once

#include "FastFourier/FastFourier.h"
#include "base/SoundFormat.h"

#include <span>
#include <vector>

// What the program's chart shows of a block: 1024 points with zero padding,
// no window, bins 1 .. 511 weighted by 1 - e^(-0.08 i), bin 0 left 0; the
// block's offset kept, as the chart keeps it. WidePoints values 15.625 Hz
// apart (0 .. 8000 Hz), one spectrum the long-term average gates and sums.
class TChartSpectrum
{
public:
    static constexpr int BlockLength = SoundFormat::BlockLength;

    TChartSpectrum();
    // The values for `block`, valid until the next call.
    const std::vector<double>& Of(std::span<const double, BlockLength> block);

private:
    TFastFourier FFourier;
    std::vector<double> FSpectrum;
};
