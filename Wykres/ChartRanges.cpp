#include "Wykres/ChartRanges.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// An empty range is widened by this much on each side.
constexpr double EmptyRangeWidening = 0.001;

// Seed from element 0, then widen by strict comparisons over n points.
TRanges scanRanges(const std::vector<double>& x, const std::vector<double>& y, int n)
{
    TRanges r{x[0], x[0], y[0], y[0]};
    for (int i = 0; i < n; ++i) {
        if (x[i] < r.MinX)
            r.MinX = x[i];
        if (y[i] < r.MinY)
            r.MinY = y[i];
        if (x[i] > r.MaxX)
            r.MaxX = x[i];
        if (y[i] > r.MaxY)
            r.MaxY = y[i];
    }
    return r;
}

// The minimum moves by the width already raised by the maximum's share.
void addMargin(TRanges& r, double m)
{
    r.MaxX = r.MaxX + (r.MaxX - r.MinX) * m;
    r.MaxY = r.MaxY + (r.MaxY - r.MinY) * m;
    r.MinX = r.MinX - (r.MaxX - r.MinX) * m;
    r.MinY = r.MinY - (r.MaxY - r.MinY) * m;
}

void widenIfEmpty(double& min, double& max)
{
    if (max == min) {
        max = max + EmptyRangeWidening;
        min = min - EmptyRangeWidening;
    }
}

// -a .. a with a the larger magnitude; equal magnitudes stay as they are.
void makeSymmetric(double& min, double& max)
{
    if (std::abs(min) > std::abs(max)) {
        min = -std::abs(min);
        max = std::abs(min);
    }
    if (std::abs(min) < std::abs(max)) {
        min = -std::abs(max);
        max = std::abs(max);
    }
}

} // namespace

bool HoldsPoints(const std::vector<double>& x, const std::vector<double>& y, int numPoints)
{
    const std::size_t n = std::size_t(std::max(numPoints, 0));
    return n > 0 && x.size() >= n && y.size() >= n;
}

TChartRanges ComputeChartRanges(const TRangeTrace& trace1, const TRangeTrace& trace2, const TChartSettings& settings,
                                const TChartProperties& properties)
{
    TRanges r1 = trace1.Last, r2 = trace2.Last;
    const int n = properties.FNumPoints;
    const bool points1 = HoldsPoints(trace1.X, trace1.Y, n), points2 = HoldsPoints(trace2.X, trace2.Y, n);
    // A visible trace without its points keeps its ranges untouched.
    const bool frozen1 = trace1.Visible && !points1, frozen2 = trace2.Visible && !points2;
    const bool fresh1 = trace1.Visible && points1, fresh2 = trace2.Visible && points2;

    if (fresh1)
        r1 = scanRanges(trace1.X, trace1.Y, n);
    if (fresh2)
        r2 = scanRanges(trace2.X, trace2.Y, n);

    if (settings.CommonScale && fresh1 && fresh2) {
        r1.MaxX = r2.MaxX = std::max(r1.MaxX, r2.MaxX);
        r1.MaxY = r2.MaxY = std::max(r1.MaxY, r2.MaxY);
        r1.MinX = r2.MinX = std::min(r1.MinX, r2.MinX);
        r1.MinY = r2.MinY = std::min(r1.MinY, r2.MinY);
    }

    // Only ranges scanned now get the margin: a hidden trace's kept ranges
    // would otherwise grow again on every call.
    if (settings.RangeMargin > 0) {
        if (fresh1)
            addMargin(r1, settings.RangeMargin);
        if (fresh2)
            addMargin(r2, settings.RangeMargin);
    }

    if (!frozen1) {
        widenIfEmpty(r1.MinY, r1.MaxY);
        widenIfEmpty(r1.MinX, r1.MaxX);
    }
    if (!frozen2) {
        widenIfEmpty(r2.MinY, r2.MaxY);
        widenIfEmpty(r2.MinX, r2.MaxX);
    }

    if (properties.FSymetrycznyX) {
        if (!frozen1)
            makeSymmetric(r1.MinX, r1.MaxX);
        if (!frozen2)
            makeSymmetric(r2.MinX, r2.MaxX);
    }
    if (properties.FSymetrycznyY) {
        if (!frozen1)
            makeSymmetric(r1.MinY, r1.MaxY);
        if (!frozen2)
            makeSymmetric(r2.MinY, r2.MaxY);
    }

    if (settings.FixedY) {
        r1.MinY = settings.FixedMinY;
        r1.MaxY = settings.FixedMaxY;
    }
    return {r1, r2};
}
