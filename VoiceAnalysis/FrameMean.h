#pragma once

#include <optional>

// A mean over frames kept as its sum and count, so the means of separate
// pieces of a recording add up to the mean over all of them.
struct TFrameMean
{
    double Sum = 0;
    long long Frames = 0;

    void Add(double value)
    {
        Sum += value;
        ++Frames;
    }
    TFrameMean& operator+=(const TFrameMean& other)
    {
        Sum += other.Sum;
        Frames += other.Frames;
        return *this;
    }
    // Empty over no frame.
    std::optional<double> Mean() const
    {
        if (Frames == 0)
            return std::nullopt;
        return Sum / double(Frames);
    }
};
