#include "WaveGraph/PixelScale.h"

#include "base/Nearest.h"

#include <algorithm>

namespace {

// Enough for every 16-bit sample value and for the samples of any
// reasonable zoom; beyond it the offsets are computed as they are needed.
constexpr std::int64_t TableLimit = std::int64_t{1} << 17; // entries

} // namespace

void TPixelScale::SetScale(std::int64_t span, int length)
{
    if (span == FSpan && length == FLength)
        return;
    FSpan = span;
    FLength = length;
    FTable.clear();
    if (span <= 0)
        return;
    const std::int64_t size = std::min(span + 1, TableLimit);
    FTable.resize(std::size_t(size));
    for (std::int64_t n = 0; n < size; ++n)
        FTable[std::size_t(n)] = computed(n);
}

int TPixelScale::computed(std::int64_t n) const
{
    return Nearest(n / static_cast<long double>(FSpan) * FLength);
}
