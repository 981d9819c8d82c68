#include "Wykres/PlotGeometry.h"

TPlotGeometry::TPlotGeometry(const TPlotArea& area, const TRanges& ranges, long double unitsPerX)
    : FArea(area)
    , FColumns(ranges.MinX * unitsPerX, ranges.MaxX * unitsPerX, area.PlotWidth())
    , FRows(ranges.MinY, ranges.MaxY, area.PlotHeight())
{
}

int TPlotGeometry::OffsetX(int px) const
{
    if (px < FArea.LeftMargin)
        return 0;
    if (px > FArea.Right())
        return FArea.Right() - FArea.LeftMargin;
    return px - FArea.LeftMargin;
}
