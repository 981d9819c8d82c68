#include "platform/Nearest.h"

#include <cmath>
#include <limits>

int Nearest(long double value)
{
    if (std::isnan(value))
        return 0;
    constexpr long double lowest = std::numeric_limits<int>::min();
    constexpr long double highest = std::numeric_limits<int>::max();
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return std::numeric_limits<int>::max();

    // Explicit rather than rint(): independent of the FPU rounding mode.
    const long double below = std::floor(value);
    const long double fraction = value - below;
    long double result = below;
    if (fraction > 0.5L)
        result = below + 1;
    else if (fraction == 0.5L && std::fmod(below, 2.0L) != 0)
        result = below + 1;
    return static_cast<int>(result);
}
