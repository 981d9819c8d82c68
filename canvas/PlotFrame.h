#pragma once

#include "canvas/Canvas.h"

#include <QString>

// Where a drawn control's plot area lies: the control's size and the
// margins between its edges and the area the values are drawn in.
struct TPlotArea
{
    int LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    int Width = 0, Height = 0;
    int PlotWidth() const { return Width - LeftMargin - RightMargin; }
    int PlotHeight() const { return Height - BottomMargin - TopMargin; }
    int Right() const { return Width - RightMargin; }
    int Bottom() const { return Height - BottomMargin; }
    bool operator==(const TPlotArea&) const = default;
};

// A scale label: the top-left corner of its text, and the text.
struct TScaleLabel
{
    int X = 0, Y = 0;
    QString Text;
    bool operator==(const TScaleLabel&) const = default;
};

// The frame and scales both drawn controls paint around their plot area,
// in the canvas's pen and font colours, each part where the other control
// puts it too: a tick reaches 2 pixels into the area and 3 below its edge,
// and the X label of a tick at column x starts at (x - 4, bottom + 4).
// Window thread only.
class TPlotFramePainter
{
public:
    TPlotFramePainter(TCanvas& canvas, const TPlotArea& area)
        : FCanvas(canvas)
        , FArea(area)
    {
    }

    // Where the label of an X tick at column x goes.
    static TScaleLabel XLabel(const TPlotArea& area, int x, const QString& text);

    void XTick(int x, const TScaleLabel& label);
    void YTick(int y, const TScaleLabel& label);
    // A dotted line, the pen style left dotted.
    void DottedLine(int x1, int y1, int x2, int y2);
    // The four edges, bottom, top, left, right, with a solid pen.
    void Frame();
    // The X unit right-aligned 4 pixels from the control's right edge, just
    // above the bottom edge; an empty unit draws nothing.
    void UnitX(const QString& unit);

private:
    TCanvas& FCanvas;
    TPlotArea FArea;
};
