#include "base/Nearest.h"

#include <cmath>
#include <limits>

namespace {

template <typename Real> int NearestOf(Real value)
{
    if (std::isnan(value))
        return 0;
    constexpr Real lowest = std::numeric_limits<int>::min();
    constexpr Real highest = std::numeric_limits<int>::max();
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return std::numeric_limits<int>::max();

    // Explicit rather than rint(): independent of the FPU rounding mode.
    // Inside the int range the conversion truncates toward zero exactly and
    // leaves an exact fraction in (-1, 1); no floor or fmod call is needed,
    // which matters as drawing rounds thousands of coordinates per picture.
    // An extended value goes through double, whose truncation is one SSE
    // instruction; rounding it to double first may move it to the nearest
    // integer, which only turns the fraction's sign.
    const long long whole = static_cast<long long>(static_cast<double>(value));
    const Real fraction = value - static_cast<Real>(whole);
    const bool odd = (whole & 1) != 0;
    const Real half = 0.5;
    long long result = whole;
    if (fraction > half || (fraction == half && odd))
        ++result;
    else if (fraction < -half || (fraction == -half && odd))
        --result;
    return static_cast<int>(result);
}

} // namespace

int Nearest(long double value)
{
    return NearestOf(value);
}

int Nearest(double value)
{
    return NearestOf(value);
}
