#pragma once

#include "Wykres/ChartRanges.h"
#include "canvas/AxisMap.h"
#include "canvas/PlotFrame.h"

// A trace's ranges laid onto the chart's plot area: the two axis maps with
// their origin, the area's left and bottom edges, so that the traces, the
// zero lines, the read-out and the selection convert a value and a pixel
// the same way and no caller adds a margin itself. Window thread only.
class TPlotGeometry
{
public:
    // `unitsPerX` scales the X range into the units the read-out shows.
    // Inline, as the traces' loops keep the maps in registers only where
    // the geometry's address never left for another unit.
    TPlotGeometry(const TPlotArea& area, const TRanges& ranges, long double unitsPerX = 1)
        : FArea(area)
        , FColumns(ranges.MinX * unitsPerX, ranges.MaxX * unitsPerX, area.PlotWidth())
        , FRows(ranges.MinY, ranges.MaxY, area.PlotHeight())
    {
    }

    const TPlotArea& Area() const { return FArea; }
    // An empty range has no scale to draw on.
    bool Empty() const { return FColumns.Empty() || FRows.Empty(); }

    int PixelX(double x) const { return FArea.LeftMargin + FColumns.Offset(x); }
    int PixelY(double y) const { return FArea.Bottom() - FRows.Offset(y); }
    long double ValueX(int px) const { return FColumns.Value(px - FArea.LeftMargin); }
    long double ValueY(int py) const { return FRows.Value(FArea.Bottom() - py); }
    // A pixel column as an offset into the area, clamped to its edges.
    int OffsetX(int px) const;

private:
    TPlotArea FArea;
    TAxisMap FColumns, FRows;
};
