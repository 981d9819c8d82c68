#pragma once

// The top of the parabola through three neighbouring samples, the middle
// one a local extreme: how far from the middle sample it lies, in samples,
// and its value. A flat middle stays where it is.
struct TParabolicPeak
{
    double Offset = 0;
    double Value = 0;

    static TParabolicPeak Of(double left, double centre, double right)
    {
        const double bend = 2 * centre - left - right;
        if (bend == 0)
            return {0, centre};
        const double rise = 0.5 * (right - left);
        return {rise / bend, centre + 0.5 * rise * rise / bend};
    }
};
