#pragma once

#include "Wykres/ChartSettings.h"

#include <vector>

// The chart's displayed ranges as a pure function of its traces and its
// settings. Window thread only, like the chart.

// One trace's displayed X and Y ranges.
struct TRanges
{
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// A trace as the range computation sees it: its arrays, whether it is
// visible, and the ranges it was last given, which a visible trace without
// its points keeps (and a hidden one too).
struct TRangeTrace
{
    const std::vector<double>& X;
    const std::vector<double>& Y;
    bool Visible;
    TRanges Last;
};

struct TChartRanges
{
    TRanges Wykr1, Wykr2;
};

// True when the arrays hold the chart's NumPoints values (at least one):
// only then are they scanned and drawn.
bool HoldsPoints(const std::vector<double>& x, const std::vector<double>& y, int numPoints);

// Seeds and scans each visible trace that holds its points, merges them
// under the common scale, adds the margin, widens empty ranges, makes them
// symmetric and pins trace 1's Y range, in that order.
TChartRanges ComputeChartRanges(const TRangeTrace& trace1, const TRangeTrace& trace2, const TChartSettings& settings,
                                const TChartProperties& properties);
