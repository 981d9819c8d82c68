#pragma once

#include <cstdint>
#include <vector>

// One axis of the waveform view: the pixel offset nearest(n / span * length)
// of a position n, the quotient formed first in extended precision. A
// redraw converts hundreds of samples the same way as the one before it, so
// the offsets of n = 0 .. span are kept in a table (up to a size limit) and
// rebuilt only when span or length change; positions outside the table are
// computed directly, with the same result.
class TPixelScale
{
public:
    void SetScale(std::int64_t span, int length);
    int Offset(std::int64_t n) const
    {
        return n >= 0 && std::uint64_t(n) < FTable.size() ? FTable[std::size_t(n)] : computed(n);
    }

private:
    int computed(std::int64_t n) const;

    std::int64_t FSpan = 0;
    int FLength = -1;
    std::vector<int> FTable;
};
