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
    // Inside the int range the conversion truncates toward zero exactly and
    // leaves an exact fraction in (-1, 1); no floor or fmod call is needed,
    // which matters as drawing rounds thousands of coordinates per picture.
    const long long whole = static_cast<long long>(static_cast<double>(value));
    const long double fraction = value - static_cast<long double>(whole);
    const bool odd = (whole & 1) != 0;
    long long result = whole;
    if (fraction > 0.5L || (fraction == 0.5L && odd))
        ++result;
    else if (fraction < -0.5L || (fraction == -0.5L && odd))
        --result;
    return static_cast<int>(result);
}
