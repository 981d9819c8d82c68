/*
 * Converts values to pixel offsets and back in extended precision: over 0..10 and span 200, 2.5
 * gives 50.
 */
#include "canvas/AxisMap.h"

int TAxisMap::Offset(long double value) const
{
    const long double offset = (value - FMin) / (FMax - FMin) * FSpan;
    return Nearest(std::clamp(offset, -static_cast<long double>(PixelLimit), static_cast<long double>(PixelLimit)));
}

long double TAxisMap::Value(long double offset) const
{
    return FMin + offset / FSpan * (FMax - FMin);
}
