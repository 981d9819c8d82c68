/*
 * Draws a plot's border, ticks with labels, dotted lines and axis unit on one canvas, placed by
 * the plot area's edges. Ticks set no pen style of their own: they come out dotted after
 * DottedLine and solid after Frame.
 */
#include "canvas/PlotFrame.h"

namespace {

constexpr int TickAbove = 2, TickBelow = 3;     // pixels a tick reaches into the area / beyond its edge
constexpr int LabelShiftX = 4, LabelShiftY = 4; // pixels from an X tick to its label's corner
constexpr int UnitRightGap = 4, UnitRise = 10;  // pixels from the right edge / above the bottom edge

} // namespace

TScaleLabel TPlotFramePainter::XLabel(const TPlotArea& area, int x, const QString& text)
{
    return {x - LabelShiftX, area.Bottom() + LabelShiftY, text};
}

void TPlotFramePainter::XTick(int x, const TScaleLabel& label)
{
    FCanvas.MoveTo(x, FArea.Bottom() - TickAbove);
    // LineTo leaves out its end pixel, so a bottom edge at 100 gives a tick on rows 98 to 102.
    FCanvas.LineTo(x, FArea.Bottom() + TickBelow);
    FCanvas.TextOut(label.X, label.Y, label.Text);
}

void TPlotFramePainter::YTick(int y, const TScaleLabel& label)
{
    FCanvas.MoveTo(FArea.LeftMargin - TickBelow, y);
    FCanvas.LineTo(FArea.LeftMargin + TickAbove, y);
    FCanvas.TextOut(label.X, label.Y, label.Text);
}

void TPlotFramePainter::DottedLine(int x1, int y1, int x2, int y2)
{
    FCanvas.SetPenStyle(TPenStyle::Dot);
    FCanvas.MoveTo(x1, y1);
    FCanvas.LineTo(x2, y2);
}

void TPlotFramePainter::Frame()
{
    const int left = FArea.LeftMargin, top = FArea.TopMargin, right = FArea.Right(), bottom = FArea.Bottom();
    FCanvas.SetPenStyle(TPenStyle::Solid);
    FCanvas.MoveTo(left, bottom);
    FCanvas.LineTo(right, bottom);
    FCanvas.MoveTo(left, top);
    FCanvas.LineTo(right, top);
    FCanvas.MoveTo(left, top);
    FCanvas.LineTo(left, bottom);
    FCanvas.MoveTo(right, top);
    FCanvas.LineTo(right, bottom);
}

void TPlotFramePainter::UnitX(const QString& unit)
{
    // Placed by its measured width to end 4 pixels before the picture's right side: width 300 and
    // a 20-pixel text start at 276. The text's opaque cell covers what was drawn there earlier.
    if (!unit.isEmpty())
        FCanvas.TextOut(FArea.Width - FCanvas.TextWidth(unit) - UnitRightGap, FArea.Bottom() - UnitRise, unit);
}
