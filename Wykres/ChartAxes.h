#pragma once

#include "Wykres/ChartRanges.h"
#include "canvas/PlotFrame.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// Where DrawAxes puts the plot area, the ticks and the scale labels, worked
// out from trace 1's ranges, the axis settings and the text metrics.
struct TAxesLayout
{
    using TLabel = TScaleLabel;
    int LeftMargin = 0, BottomMargin = 0, RightMargin = 0, TopMargin = 0;
    int PlotWidth = 0, PlotHeight = 0;
    std::vector<int> XTicks; // pixel columns, left to right
    std::vector<TLabel> XLabels;
    std::vector<int> YTicks; // pixel rows, bottom to top
    std::vector<TLabel> YLabels;
    bool operator==(const TAxesLayout&) const = default;
};

// Everything Clear and DrawAxes put into the picture, worked out before any
// of it is painted: two redraws with equal ones paint the same background.
struct TAxesDrawing
{
    struct TLine
    {
        int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        bool operator==(const TLine&) const = default;
    };
    QSize Size;
    QFont Font;
    TAxesLayout Layout;
    std::vector<TLine> ZeroLines; // dotted
    QString UnitX, UnitY;
    std::optional<QString> SelectionText;
    bool operator==(const TAxesDrawing&) const = default;

    TPlotArea PlotArea() const;
};

// The chart's settings its axes are drawn from.
struct TAxesSettings
{
    bool AxeXVisible = true, AxeYVisible = true;
    bool IntegerX = false;
    int DivisionsX = 10, DivisionsY = 4;
    double StepX = 1.0; // X units per point
    QString UnitX, UnitY;
    std::optional<QString> SelectionText;
};

// The layout of the axes of a chart of `size` whose trace 1 has `ranges`,
// measured in the canvas's font.
TAxesLayout LayOutAxes(const TAxesSettings& settings, const TRanges& ranges, QSize size, const TCanvas& canvas);
// The whole of what the axes draw: the layout, the zero lines and texts.
TAxesDrawing DrawingOfAxes(const TAxesSettings& settings, const TRanges& ranges, QSize size, const TCanvas& canvas);
// Paints an axes drawing: ticks and labels in gray and white, the dotted
// zero lines, the frame, the units in silver and the selection text in red.
// The pen is left solid and gray.
void PaintAxes(TCanvas& canvas, const TAxesDrawing& axes);
