#include "canvas/AxisMap.h"

#include "base/Nearest.h"

#include <algorithm>

namespace {

// Far outside any picture, yet adding a margin to it cannot overflow an int.
constexpr long double PixelLimit = 1e8; // pixels

} // namespace

int TAxisMap::Offset(long double value) const
{
    const long double offset = (value - FMin) / (FMax - FMin) * FSpan;
    return Nearest(std::clamp(offset, -PixelLimit, PixelLimit));
}

long double TAxisMap::Value(long double offset) const
{
    return FMin + offset / FSpan * (FMax - FMin);
}
