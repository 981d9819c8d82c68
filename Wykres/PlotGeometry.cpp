/*
 * Clamps a pointer column to the plot area, both edges included.
 */
#include "Wykres/PlotGeometry.h"

int TPlotGeometry::OffsetX(int px) const
{
    if (px < FArea.LeftMargin)
        return 0;
    if (px > FArea.Right())
        return FArea.Right() - FArea.LeftMargin;
    return px - FArea.LeftMargin;
}
