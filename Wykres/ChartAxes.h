#pragma once

#include "Wykres/ChartRanges.h"
#include "Wykres/ChartSettings.h"
#include "canvas/PlotFrame.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// Where DrawAxes puts the plot area, the ticks and the scale labels, worked
// out from trace 1's ranges, the chart's settings and the text metrics.
struct TAxesLayout
{
    using TLabel = TScaleLabel;
    TPlotArea Area;          // the margins within the chart's size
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
    QFont Font;
    TAxesLayout Layout;
    std::vector<TLine> ZeroLines; // dotted
    QString UnitX, UnitY;
    std::optional<QString> SelectionText;
    bool operator==(const TAxesDrawing&) const = default;
};

// The chart's selection read-out after a release, drawn above the plot area.
QString SelectionLine(int from, int to);

// The layout of the axes of a chart of `size` whose trace 1 has `ranges`,
// measured in the canvas's font.
TAxesLayout LayOutAxes(const TChartSettings& settings, const TChartProperties& properties, const TRanges& ranges,
                       QSize size, const TCanvas& canvas);
// The whole of what the axes draw: the layout, the zero lines and texts.
TAxesDrawing DrawingOfAxes(const TChartSettings& settings, const TChartProperties& properties, const TRanges& ranges,
                           QSize size, const TCanvas& canvas);
// Paints an axes drawing: ticks and labels in gray and white, the dotted
// zero lines, the frame, the units in silver and the selection text in red.
// The pen is left solid and gray.
void PaintAxes(TCanvas& canvas, const TAxesDrawing& axes);
