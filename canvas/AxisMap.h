#pragma once

#include "base/Nearest.h"

#include <algorithm>

// One axis of a drawn control: the values Min..Max laid onto the pixel
// offsets 0..Span from the axis's start, and back. Trace drawing, the
// read-outs, the selection and the waveform view all convert through it,
// so a pixel and the value read back at it always agree.
//
// Offset(v) = nearest((v - Min) / (Max - Min) * Span), divided first (the
// order decides how exact halves round), in the precision of v: a double in
// double, as the chart maps a thousand points per picture and the extended
// unit would double its drawing time, an exact position (a sample index or
// value) in extended precision. The offset is clamped far beyond any
// picture but far inside int, so callers may add margins to it even for
// values millions of ranges away, and NaN gives 0.
// Value(p) = Min + p / Span * (Max - Min), the inverse, unrounded.
class TAxisMap
{
public:
    TAxisMap(long double min, long double max, int span)
        : FMin(min)
        , FMax(max)
        , FSpan(span)
    {
    }

    // An empty value range has no scale to draw on.
    bool Empty() const { return FMax - FMin == 0; }
    int Offset(double value) const
    {
        const double offset = (value - double(FMin)) / (double(FMax) - double(FMin)) * FSpan;
        return Nearest(std::clamp(offset, -PixelLimit, PixelLimit));
    }
    int Offset(long double value) const;
    long double Value(long double offset) const;

private:
    // Far outside any picture, yet adding a margin to it cannot overflow an int.
    static constexpr double PixelLimit = 1e8; // pixels

    long double FMin, FMax;
    int FSpan;
};
