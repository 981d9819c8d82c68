#pragma once

#include <span>

// Band-limited reading of a sampled curve between its samples, as Praat's
// pitch analysis reads its correlation: sin(x)/x under a raised-cosine
// taper reaching `depth` samples to each side (fewer near the ends).
// Positions count from 0; outside the curve the end value is returned.
double SincInterpolate(std::span<const double> curve, double position, int depth);

struct TCurvePeak
{
    double Position = 0;
    double Value = 0;
};

// The maximum of the interpolated curve within one sample of the sample
// `index`, found by Brent's method.
TCurvePeak ImprovedMaximum(std::span<const double> curve, int index, int depth);
