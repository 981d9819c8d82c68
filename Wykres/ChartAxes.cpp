// The chart's axes: laying out margins, ticks and labels, and painting them.
#include "Wykres/ChartAxes.h"

#include "Wykres/PlotGeometry.h"
#include "base/FormatValue.h"
#include "base/Nearest.h"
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

QString xLabelText(const TChartProperties& properties, double value, double q)
{
    // Only the excess above a whole number counts: a step of 2.005 gives rounded labels, while 2.5
    // and 2.995 both go to FormatValue. FIntegerX skips the test.
    if (properties.FIntegerX || q - std::trunc(q) <= IntegerLabelTolerance)
        return QString::number(Nearest(value));
    return FormatValue(value);
}

} // namespace

// TWykres::SelectionText returns this same text, so a change in wording or spacing shows there as
// well as on the chart.
QString SelectionLine(int from, int to)
{
    return QStringLiteral("Zaznaczenie     od: %1    do: %2").arg(from).arg(to);
}

void PaintAxes(TCanvas& canvas, const TAxesDrawing& axes)
{
    canvas.SetPenColor(NamedColor::Gray);
    canvas.SetFontColor(NamedColor::White);
    canvas.SetPenStyle(TPenStyle::Solid);
    const TAxesLayout& layout = axes.Layout;
    const TPlotArea& area = layout.Area;
    TPlotFramePainter frame(canvas, area);

    // Labels are looked up by tick index, so each tick needs a label at the same place; LayOutAxes
    // keeps this by pushing both in the same pass.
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

    // This starts at the same point as the Y unit, so it has to be painted after it to end up on
    // top.
    if (axes.SelectionText) {
        canvas.SetFontColor(NamedColor::Red);
        canvas.TextOut(area.LeftMargin + TopTextIndent, 0, *axes.SelectionText);
    }
}

// The margins come first, measured from the label texts, because the tick spacing is worked out
// from the plot size they leave.
TAxesLayout LayOutAxes(const TChartSettings& settings, const TChartProperties& properties, const TRanges& r, QSize size,
                       const TCanvas& canvas)
{
    TAxesLayout layout;
    TPlotArea& area = layout.Area;
    area.Width = size.width();
    area.Height = size.height();

    if (settings.AxeYVisible) {
        // The end with the larger magnitude sets the width: for -120 to 80 it is -120, measured
        // with its minus sign.
        const double widest = std::abs(r.MaxY) >= std::abs(r.MinY) ? r.MaxY : r.MinY;
        // Y labels end 5 pixels left of the plot area, so 8 leaves 3 spare: a 30 pixel text gives
        // a margin of 38 and starts at 38 - 30 - 5 = 3.
        area.LeftMargin = canvas.TextWidth(FormatValue(widest)) + 8;
        area.TopMargin = canvas.TextHeight(FormatValue(r.MaxY));
    } else {
        area.LeftMargin = BareLeftMargin;
        area.TopMargin = BareTopMargin;
    }
    if (settings.AxeXVisible) {
        area.BottomMargin = canvas.TextHeight(FormatValue(r.MaxY)) + 5;
        const double last = r.MaxX * settings.StepX;
        area.RightMargin = canvas.TextWidth(xLabelText(properties, last, 0.9 * r.MaxX * settings.StepX)) - 2;
    } else {
        area.RightMargin = BareRightMargin;
        area.BottomMargin = BareBottomMargin;
    }
    const int bottom = area.Bottom();

    if (settings.AxeXVisible && settings.DivisionsX >= 0) {
        // The scale spans NumPoints points, one more than the trace's range.
        const long double dx = static_cast<long double>(area.PlotWidth()) / settings.DivisionsX;
        // With MinX 0, MaxX 99 and 10 divisions this is 100 / 10 = 10, so the labels run 0, 10 up
        // to 100 before StepX is applied.
        const double sx = (r.MaxX - r.MinX + 1) / settings.DivisionsX;
        // Used only to choose between integer and formatted labels, not to space them: MaxX 99
        // with StepX 1 and 10 divisions gives 9.9, hence formatted text.
        const double q = r.MaxX * settings.StepX / settings.DivisionsX;
        for (int k = 0; k <= settings.DivisionsX; ++k) {
            // Each column is rounded from k * dx afresh, so rounding errors do not add up across
            // the scale.
            const int px = Nearest(k * dx) + area.LeftMargin;
            layout.XTicks.push_back(px);
            layout.XLabels.push_back(
                TPlotFramePainter::XLabel(area, px, xLabelText(properties, (k * sx + r.MinX) * settings.StepX, q)));
        }
    }
    if (settings.AxeYVisible && settings.DivisionsY >= 0) {
        const long double dy = static_cast<long double>(area.PlotHeight()) / settings.DivisionsY;
        // Unlike X, no extra point is added: -2 to 2 in 4 divisions gives labels -2, -1, 0, 1 and
        // 2.
        const double sy = (r.MaxY - r.MinY) / settings.DivisionsY;
        for (int k = 0; k <= settings.DivisionsY; ++k) {
            // Pixel rows grow downwards, so the ticks climb from the bottom edge as the values
            // rise.
            const int py = bottom - Nearest(k * dy);
            const QString text = FormatValue(k * sy + r.MinY);
            layout.YTicks.push_back(py);
            layout.YLabels.push_back({area.LeftMargin - canvas.TextWidth(text) - 5, py - 6, text});
        }
    }
    return layout;
}

TAxesDrawing DrawingOfAxes(const TChartSettings& settings, const TChartProperties& properties, const TRanges& r,
                           QSize size, const TCanvas& canvas)
{
    TAxesDrawing axes{.Font = canvas.Font(),
                      .Layout = LayOutAxes(settings, properties, r, size, canvas),
                      .ZeroLines = {},
                      .UnitX = settings.UnitX,
                      .UnitY = settings.UnitY,
                      .SelectionText = {}};
    // The mode alone decides: the text appears even while both ends are still 0.
    if (settings.SelectionMode)
        axes.SelectionText = SelectionLine(settings.SelFrom, settings.SelTo);
    const TPlotArea& area = axes.Layout.Area;
    const int left = area.LeftMargin, top = area.TopMargin, right = area.Right(), bottom = area.Bottom();
    // Zero lines: only where zero lies strictly inside the plot area.
    const TPlotGeometry geometry(area, r);
    // Pixel positions of zero are asked for only when the geometry is not empty; otherwise one
    // horizontal line halfway down stands in for them.
    if (!geometry.Empty()) {
        const int y0 = geometry.PixelY(0.0);
        if (top < y0 && y0 < bottom)
            axes.ZeroLines.push_back({left, y0, right, y0});
        const int x0 = geometry.PixelX(0.0);
        if (left < x0 && x0 < right)
            axes.ZeroLines.push_back({x0, top, x0, bottom});
    } else {
        // For example, top 8 and bottom 108 give row 58.
        const int middle = top + (bottom - top) / 2;
        axes.ZeroLines.push_back({left, middle, right, middle});
    }
    return axes;
}
