// The chart's model and drawing: settings, ranges, the redraw and the
// traces. The pointer and the popup menu are in ChartPointer.cpp.
#include "Wykres/Wykres.h"

#include "Wykres/RedrawCache.h"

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

TChartRanges TWykres::traceRanges() const
{
    return {{Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY}, {Wykr2MinX, Wykr2MaxX, Wykr2MinY, Wykr2MaxY}};
}

void TWykres::setTraceRanges(const TChartRanges& ranges)
{
    const TRanges &r1 = ranges.Wykr1, &r2 = ranges.Wykr2;
    Wykr1MinX = r1.MinX, Wykr1MaxX = r1.MaxX, Wykr1MinY = r1.MinY, Wykr1MaxY = r1.MaxY;
    Wykr2MinX = r2.MinX, Wykr2MaxX = r2.MaxX, Wykr2MinY = r2.MinY, Wykr2MaxY = r2.MaxY;
}

void TWykres::ComputeRanges()
{
    const TChartRanges last = traceRanges();
    setTraceRanges(ComputeChartRanges({Wykr1X, Wykr1Y, FWykr1Visible, last.Wykr1},
                                      {Wykr2X, Wykr2Y, FWykr2Visible, last.Wykr2}, settings(), properties()));
}

double TWykres::PeakY()
{
    ComputeRanges();
    return Wykr1MaxY;
}

void TWykres::Redraw()
{
    const TRedrawKey key = redrawKey();
    const TTracePoints points{Wykr1X, Wykr1Y, Wykr2X, Wykr2Y};
    if (const TRedrawResult* last = FCache->Repeated(key, points, Picture(), size())) {
        setTraceRanges(last->Ranges);
        useArea(last->Area);
        return;
    }
    TCanvas& canvas = CanvasForDrawing();
    ComputeRanges();
    const TChartRanges ranges = traceRanges();
    paintBackground(canvas, key);
    if (FWykr2Visible)
        drawTrace(canvas, Wykr2X, Wykr2Y, Wykr2Color, ranges.Wykr2);
    if (FWykr1Visible)
        drawTrace(canvas, Wykr1X, Wykr1Y, Wykr1Color, ranges.Wykr1);
    FCache->NoteDrawn(key, points, {ranges, plotArea()}, Picture());
    ShowDrawing();
}

TRedrawKey TWykres::redrawKey() const
{
    // As in ComputeRanges: a visible trace with its points is scanned afresh.
    const bool kept1 = !(FWykr1Visible && holdsPoints(Wykr1X, Wykr1Y));
    const bool kept2 = !(FWykr2Visible && holdsPoints(Wykr2X, Wykr2Y));
    const TChartRanges ranges = traceRanges();
    return {settings(),
            properties(),
            ExactRanges(kept1 ? ranges.Wykr1 : TRanges()),
            ExactRanges(kept2 ? ranges.Wykr2 : TRanges()),
            size(),
            QLocale()};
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
    return LayOutAxes(settings(), properties(), traceRanges().Wykr1, size(), canvas);
}

void TWykres::DrawAxes()
{
    TCanvas& canvas = Canvas();
    const TAxesDrawing axes = DrawingOfAxes(settings(), properties(), traceRanges().Wykr1, size(), canvas);
    useArea(axes.Layout.Area);
    PaintAxes(canvas, axes);
}

TPlotArea TWykres::plotArea() const
{
    return {LeftMargin, TopMargin, RightMargin, BottomMargin, width(), height()};
}

void TWykres::useArea(const TPlotArea& area)
{
    LeftMargin = area.LeftMargin;
    BottomMargin = area.BottomMargin;
    RightMargin = area.RightMargin;
    TopMargin = area.TopMargin;
    PlotWidth = area.PlotWidth();
    PlotHeight = area.PlotHeight();
}

// Clear and DrawAxes, or the picture they made last, with the canvas's
// state as they left it, when they would draw the same again: the axes
// rarely change between two redraws, and copying them back costs a tenth
// of drawing them. Equal keys are known to draw the same without the
// labels being laid out again.
void TWykres::paintBackground(TCanvas& canvas, const TRedrawKey& key)
{
    const TRanges ranges = traceRanges().Wykr1;
    const TRedrawCache::TBackgroundKey background{key, ExactRanges(ranges), canvas.Font()};
    const bool ownSize = Picture().size() == size();
    useArea(FCache->PaintBackground(
        canvas, background, ownSize, [&] { return DrawingOfAxes(settings(), properties(), ranges, size(), canvas); },
        [&](const TAxesDrawing& axes) {
            Clear();
            PaintAxes(canvas, axes);
        }));
}

void TWykres::drawTrace(TCanvas& canvas, const std::vector<double>& x, const std::vector<double>& y,
                        const QColor& color, const TRanges& ranges)
{
    const TPlotGeometry geometry(plotArea(), ranges);
    // An empty range has no scale to draw on; a trace without its points
    // (shown again after a resize while hidden) has nothing to draw.
    if (geometry.Empty() || !holdsPoints(x, y))
        return;
    canvas.SetPenColor(color);
    canvas.MoveTo(geometry.PixelX(x[0]), geometry.PixelY(y[0]));
    for (int i = 0; i < FNumPoints; ++i)
        canvas.LineTo(geometry.PixelX(x[i]), geometry.PixelY(y[i]));
}
