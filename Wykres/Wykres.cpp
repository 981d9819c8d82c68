// The chart's model and drawing: settings, ranges, the redraw and the
// traces. The pointer and the popup menu are in ChartPointer.cpp.
#include "Wykres/Wykres.h"

#include "Wykres/RedrawCache.h"
#include "canvas/AxisMap.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

void sizeTrace(std::vector<double>& x, std::vector<double>& y, int n)
{
    const std::size_t length = std::size_t(std::max(n, 0));
    x.resize(length);
    y.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = double(i);
}

} // namespace

TWykres::TWykres(QWidget* owner)
    : TImage(owner)
    , FCache(std::make_unique<TRedrawCache>())
{
    resize(150, 80);
    setCursor(Qt::CrossCursor);
    // Moves reach the handler without a button held, as a drag that lost its
    // release to the popup menu still follows the pointer.
    setMouseTracking(true);
}

TWykres::~TWykres() = default;

void TWykres::SetNumPoints(int n)
{
    FNumPoints = n;
    if (FWykr1Visible)
        sizeTrace(Wykr1X, Wykr1Y, n);
    if (FWykr2Visible)
        sizeTrace(Wykr2X, Wykr2Y, n);
}

bool TWykres::holdsPoints(const std::vector<double>& x, const std::vector<double>& y) const
{
    return HoldsPoints(x, y, FNumPoints);
}

TRangeSettings TWykres::rangeSettings() const
{
    return {FNumPoints, CommonScale, RangeMargin, FSymetrycznyX, FSymetrycznyY, FixedY, FixedMinY, FixedMaxY};
}

void TWykres::ComputeRanges()
{
    const TChartRanges r =
        ComputeChartRanges({Wykr1X, Wykr1Y, FWykr1Visible, {Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY}},
                           {Wykr2X, Wykr2Y, FWykr2Visible, {Wykr2MinX, Wykr2MaxX, Wykr2MinY, Wykr2MaxY}},
                           rangeSettings());
    Wykr1MinX = r.Wykr1.MinX, Wykr1MaxX = r.Wykr1.MaxX, Wykr1MinY = r.Wykr1.MinY, Wykr1MaxY = r.Wykr1.MaxY;
    Wykr2MinX = r.Wykr2.MinX, Wykr2MaxX = r.Wykr2.MaxX, Wykr2MinY = r.Wykr2.MinY, Wykr2MaxY = r.Wykr2.MaxY;
}

double TWykres::PeakY()
{
    ComputeRanges();
    return Wykr1MaxY;
}

void TWykres::Redraw()
{
    TRedrawInputs inputs = redrawInputs();
    const TTracePoints points{Wykr1X, Wykr1Y, Wykr2X, Wykr2Y};
    if (const TRedrawResult* last = FCache->Repeated(inputs, points, Picture(), size())) {
        const TRanges &r1 = last->Ranges.Wykr1, &r2 = last->Ranges.Wykr2;
        Wykr1MinX = r1.MinX, Wykr1MaxX = r1.MaxX, Wykr1MinY = r1.MinY, Wykr1MaxY = r1.MaxY;
        Wykr2MinX = r2.MinX, Wykr2MaxX = r2.MaxX, Wykr2MinY = r2.MinY, Wykr2MaxY = r2.MaxY;
        LeftMargin = last->LeftMargin, BottomMargin = last->BottomMargin;
        RightMargin = last->RightMargin, TopMargin = last->TopMargin;
        PlotWidth = last->PlotWidth, PlotHeight = last->PlotHeight;
        return;
    }
    TCanvas& canvas = CanvasForDrawing();
    ComputeRanges();
    const TRanges r1{Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY}, r2{Wykr2MinX, Wykr2MaxX, Wykr2MinY, Wykr2MaxY};
    paintBackground(canvas, inputs);
    if (FWykr2Visible)
        drawTrace(canvas, Wykr2X, Wykr2Y, Wykr2Color, r2);
    if (FWykr1Visible)
        drawTrace(canvas, Wykr1X, Wykr1Y, Wykr1Color, r1);
    const TRedrawResult result{{r1, r2}, LeftMargin, BottomMargin, RightMargin, TopMargin, PlotWidth, PlotHeight};
    FCache->NoteDrawn(std::move(inputs), points, result, Picture());
    ShowDrawing();
}

TRedrawInputs TWykres::redrawInputs() const
{
    // As in ComputeRanges: a visible trace with its points is scanned afresh.
    const bool kept1 = !(FWykr1Visible && holdsPoints(Wykr1X, Wykr1Y));
    const bool kept2 = !(FWykr2Visible && holdsPoints(Wykr2X, Wykr2Y));
    const TRanges none;
    return {
        .KeptRanges1 = ExactRanges(kept1 ? TRanges{Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY} : none),
        .KeptRanges2 = ExactRanges(kept2 ? TRanges{Wykr2MinX, Wykr2MaxX, Wykr2MinY, Wykr2MaxY} : none),
        .FixedMinY = FixedMinY,
        .FixedMaxY = FixedMaxY,
        .StepX = StepX,
        .RangeMargin = RangeMargin,
        .NumPoints = FNumPoints,
        .DivisionsX = DivisionsX,
        .DivisionsY = DivisionsY,
        .SelFrom = SelFrom,
        .SelTo = SelTo,
        .Wykr1Visible = FWykr1Visible,
        .Wykr2Visible = FWykr2Visible,
        .IntegerX = FIntegerX,
        .SymetrycznyX = FSymetrycznyX,
        .SymetrycznyY = FSymetrycznyY,
        .FixedY = FixedY,
        .AxeXVisible = AxeXVisible,
        .AxeYVisible = AxeYVisible,
        .CommonScale = CommonScale,
        .SelectionMode = SelectionMode,
        .Wykr1Color = Wykr1Color,
        .Wykr2Color = Wykr2Color,
        .UnitX = UnitX,
        .UnitY = UnitY,
        .Size = size(),
        .Locale = QLocale(),
    };
}

TAxesSettings TWykres::axesSettings() const
{
    std::optional<QString> selection;
    if (SelectionMode)
        selection = SelectionText(SelFrom, SelTo);
    return {AxeXVisible, AxeYVisible, FIntegerX, DivisionsX, DivisionsY, StepX, UnitX, UnitY, selection};
}

void TWykres::Clear()
{
    TCanvas& canvas = Canvas();
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetBrushColor(NamedColor::Black);
    canvas.SetPenColor(NamedColor::Black);
    canvas.FillRect(0, 0, width(), height());
}

TAxesLayout TWykres::LayoutAxes(const TCanvas& canvas) const
{
    return LayOutAxes(axesSettings(), {Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY}, size(), canvas);
}

void TWykres::DrawAxes()
{
    TCanvas& canvas = Canvas();
    const TAxesDrawing axes = DrawingOfAxes(axesSettings(), {Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY}, size(),
                                            canvas);
    useMargins(axes.Layout);
    PaintAxes(canvas, axes);
}

void TWykres::useMargins(const TAxesLayout& layout)
{
    LeftMargin = layout.LeftMargin;
    BottomMargin = layout.BottomMargin;
    RightMargin = layout.RightMargin;
    TopMargin = layout.TopMargin;
    PlotWidth = layout.PlotWidth;
    PlotHeight = layout.PlotHeight;
}

// Clear and DrawAxes, or the picture they made last, with the canvas's
// state as they left it, when they would draw the same again: the axes
// rarely change between two redraws, and copying them back costs a tenth
// of drawing them. Equal inputs are known to draw the same without the
// labels being laid out again.
void TWykres::paintBackground(TCanvas& canvas, const TRedrawInputs& redrawInputs)
{
    const TRanges ranges{Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY};
    const TRedrawCache::TAxesKey key{ExactRanges(ranges), canvas.Font()};
    const bool ownSize = Picture().size() == size();
    if (const TAxesLayout* kept = FCache->RestoreAxes(canvas, redrawInputs, key, ownSize)) {
        useMargins(*kept);
        return;
    }
    TAxesDrawing axes = DrawingOfAxes(axesSettings(), ranges, size(), canvas);
    useMargins(axes.Layout);
    if (FCache->RestoreAxes(canvas, axes, redrawInputs, key, ownSize))
        return;
    Clear();
    PaintAxes(canvas, axes);
    if (ownSize)
        FCache->KeepAxes(canvas, std::move(axes), redrawInputs, key);
}

void TWykres::drawTrace(TCanvas& canvas, const std::vector<double>& x, const std::vector<double>& y,
                        const QColor& color, const TRanges& ranges)
{
    const TAxisMap columns(ranges.MinX, ranges.MaxX, PlotWidth), rows(ranges.MinY, ranges.MaxY, PlotHeight);
    // An empty range has no scale to draw on; a trace without its points
    // (shown again after a resize while hidden) has nothing to draw.
    if (rows.Empty() || columns.Empty() || !holdsPoints(x, y))
        return;
    canvas.SetPenColor(color);
    const int bottom = height() - BottomMargin;
    const auto pixelX = [&](int i) { return columns.Offset(x[i]) + LeftMargin; };
    const auto pixelY = [&](int i) { return bottom - rows.Offset(y[i]); };
    canvas.MoveTo(pixelX(0), pixelY(0));
    for (int i = 0; i < FNumPoints; ++i)
        canvas.LineTo(pixelX(i), pixelY(i));
}
