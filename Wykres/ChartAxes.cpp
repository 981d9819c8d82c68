// The chart's axes: laying out margins, ticks and labels, and painting them.
#include "Wykres/ChartAxes.h"

#include "base/FormatValue.h"
#include "base/Nearest.h"
#include "canvas/AxisMap.h"
#include "canvas/Colors.h"

#include <cmath>

namespace {

// X labels are written as integers when the label step lies this close above
// a whole number.
constexpr double IntegerLabelTolerance = 0.009;

// Margins of a scale that is switched off.
constexpr int BareLeftMargin = 5, BareTopMargin = 8;     // pixels
constexpr int BareRightMargin = 5, BareBottomMargin = 8; // pixels

// Places of the unit and selection texts.
constexpr int TopTextIndent = 5; // pixels right of the left margin

QString xLabelText(const TAxesSettings& settings, double value, double q)
{
    if (settings.IntegerX || q - std::trunc(q) <= IntegerLabelTolerance)
        return QString::number(Nearest(value));
    return FormatValue(value);
}

} // namespace

TPlotArea TAxesDrawing::PlotArea() const
{
    return {Layout.LeftMargin, Layout.TopMargin, Layout.RightMargin, Layout.BottomMargin, Size.width(), Size.height()};
}

void PaintAxes(TCanvas& canvas, const TAxesDrawing& axes)
{
    canvas.SetPenColor(NamedColor::Gray);
    canvas.SetFontColor(NamedColor::White);
    canvas.SetPenStyle(TPenStyle::Solid);
    const TAxesLayout& layout = axes.Layout;
    const TPlotArea area = axes.PlotArea();
    TPlotFramePainter frame(canvas, area);

    for (std::size_t k = 0; k < layout.XTicks.size(); ++k)
        frame.XTick(layout.XTicks[k], layout.XLabels[k]);
    for (std::size_t k = 0; k < layout.YTicks.size(); ++k)
        frame.YTick(layout.YTicks[k], layout.YLabels[k]);
    for (const TAxesDrawing::TLine& line : axes.ZeroLines)
        frame.DottedLine(line.X1, line.Y1, line.X2, line.Y2);
    frame.Frame();

    canvas.SetFontColor(NamedColor::Silver);
    frame.UnitX(axes.UnitX);
    if (!axes.UnitY.isEmpty())
        canvas.TextOut(area.LeftMargin + TopTextIndent, 0, axes.UnitY);

    if (axes.SelectionText) {
        canvas.SetFontColor(NamedColor::Red);
        canvas.TextOut(area.LeftMargin + TopTextIndent, 0, *axes.SelectionText);
    }
}

TAxesLayout LayOutAxes(const TAxesSettings& settings, const TRanges& r, QSize size, const TCanvas& canvas)
{
    TAxesLayout layout;
    const int width = size.width(), height = size.height();

    if (settings.AxeYVisible) {
        const double widest = std::abs(r.MaxY) >= std::abs(r.MinY) ? r.MaxY : r.MinY;
        layout.LeftMargin = canvas.TextWidth(FormatValue(widest)) + 8;
        layout.TopMargin = canvas.TextHeight(FormatValue(r.MaxY));
    } else {
        layout.LeftMargin = BareLeftMargin;
        layout.TopMargin = BareTopMargin;
    }
    if (settings.AxeXVisible) {
        layout.BottomMargin = canvas.TextHeight(FormatValue(r.MaxY)) + 5;
        const double last = r.MaxX * settings.StepX;
        layout.RightMargin = canvas.TextWidth(xLabelText(settings, last, 0.9 * r.MaxX * settings.StepX)) - 2;
    } else {
        layout.RightMargin = BareRightMargin;
        layout.BottomMargin = BareBottomMargin;
    }
    layout.PlotWidth = width - layout.LeftMargin - layout.RightMargin;
    layout.PlotHeight = height - layout.BottomMargin - layout.TopMargin;
    const TPlotArea area{layout.LeftMargin, layout.TopMargin, layout.RightMargin, layout.BottomMargin, width, height};
    const int bottom = area.Bottom();

    if (settings.AxeXVisible && settings.DivisionsX >= 0) {
        // The scale spans NumPoints points, one more than the trace's range.
        const long double dx = static_cast<long double>(layout.PlotWidth) / settings.DivisionsX;
        const double sx = (r.MaxX - r.MinX + 1) / settings.DivisionsX;
        const double q = r.MaxX * settings.StepX / settings.DivisionsX;
        for (int k = 0; k <= settings.DivisionsX; ++k) {
            const int px = Nearest(k * dx) + layout.LeftMargin;
            layout.XTicks.push_back(px);
            layout.XLabels.push_back(
                TPlotFramePainter::XLabel(area, px, xLabelText(settings, (k * sx + r.MinX) * settings.StepX, q)));
        }
    }
    if (settings.AxeYVisible && settings.DivisionsY >= 0) {
        const long double dy = static_cast<long double>(layout.PlotHeight) / settings.DivisionsY;
        const double sy = (r.MaxY - r.MinY) / settings.DivisionsY;
        for (int k = 0; k <= settings.DivisionsY; ++k) {
            const int py = bottom - Nearest(k * dy);
            const QString text = FormatValue(k * sy + r.MinY);
            layout.YTicks.push_back(py);
            layout.YLabels.push_back({layout.LeftMargin - canvas.TextWidth(text) - 5, py - 6, text});
        }
    }
    return layout;
}

TAxesDrawing DrawingOfAxes(const TAxesSettings& settings, const TRanges& r, QSize size, const TCanvas& canvas)
{
    TAxesDrawing axes{.Size = size,
                      .Font = canvas.Font(),
                      .Layout = LayOutAxes(settings, r, size, canvas),
                      .ZeroLines = {},
                      .UnitX = settings.UnitX,
                      .UnitY = settings.UnitY,
                      .SelectionText = settings.SelectionText};
    const TPlotArea area = axes.PlotArea();
    const int left = area.LeftMargin, top = area.TopMargin, right = area.Right(), bottom = area.Bottom();
    // Zero lines: only where zero lies strictly inside the plot area.
    const TAxisMap columns(r.MinX, r.MaxX, right - left), rows(r.MinY, r.MaxY, bottom - top);
    if (!rows.Empty() && !columns.Empty()) {
        const int y0 = bottom - rows.Offset(0.0);
        if (top < y0 && y0 < bottom)
            axes.ZeroLines.push_back({left, y0, right, y0});
        const int x0 = left + columns.Offset(0.0);
        if (left < x0 && x0 < right)
            axes.ZeroLines.push_back({x0, top, x0, bottom});
    } else {
        const int middle = top + (bottom - top) / 2;
        axes.ZeroLines.push_back({left, middle, right, middle});
    }
    return axes;
}
