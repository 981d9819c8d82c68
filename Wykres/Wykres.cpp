#include "Wykres/Wykres.h"

#include "base/FormatValue.h"
#include "base/Nearest.h"
#include "desktop/CheckMark.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Far outside any picture, yet adding a margin to it cannot overflow an int.
constexpr double PixelLimit = 1e8; // pixels

// An empty range is widened by this much on each side.
constexpr double EmptyRangeWidening = 0.001;

// X labels are written as integers when the label step lies this close above
// a whole number.
constexpr double IntegerLabelTolerance = 0.009;

// Margins of a scale that is switched off.
constexpr int BareLeftMargin = 5, BareTopMargin = 8;    // pixels
constexpr int BareRightMargin = 5, BareBottomMargin = 8; // pixels

// The popup menu's items by their place; the third is the separator ("-").
constexpr int AxeXItem = 0, AxeYItem = 1, CommonScaleItem = 3;

const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor Red(255, 0, 0);

struct TRanges {
    double MinX, MaxX, MinY, MaxY;
};

// Seed from element 0, then widen by strict comparisons over n points.
TRanges scanRanges(const std::vector<double>& x, const std::vector<double>& y, int n)
{
    TRanges r{x[0], x[0], y[0], y[0]};
    for (int i = 0; i < n; ++i) {
        if (x[i] < r.MinX)
            r.MinX = x[i];
        if (y[i] < r.MinY)
            r.MinY = y[i];
        if (x[i] > r.MaxX)
            r.MaxX = x[i];
        if (y[i] > r.MaxY)
            r.MaxY = y[i];
    }
    return r;
}

// The minimum moves by the width already raised by the maximum's share.
void addMargin(TRanges& r, double m)
{
    r.MaxX = r.MaxX + (r.MaxX - r.MinX) * m;
    r.MaxY = r.MaxY + (r.MaxY - r.MinY) * m;
    r.MinX = r.MinX - (r.MaxX - r.MinX) * m;
    r.MinY = r.MinY - (r.MaxY - r.MinY) * m;
}

void widenIfEmpty(double& min, double& max)
{
    if (max == min) {
        max = max + EmptyRangeWidening;
        min = min - EmptyRangeWidening;
    }
}

// -a .. a with a the larger magnitude; equal magnitudes stay as they are.
void makeSymmetric(double& min, double& max)
{
    if (std::abs(min) > std::abs(max)) {
        min = -std::abs(min);
        max = std::abs(min);
    }
    if (std::abs(min) < std::abs(max)) {
        min = -std::abs(max);
        max = std::abs(max);
    }
}

void sizeTrace(std::vector<double>& x, std::vector<double>& y, int n)
{
    const std::size_t length = std::size_t(std::max(n, 0));
    x.resize(length);
    y.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = double(i);
}

std::optional<TMouseButton> mouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return std::nullopt;
    }
}

TShiftState shiftStateOf(const QMouseEvent& event, bool doubleClick)
{
    TShiftState shift;
    const Qt::KeyboardModifiers keys = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    shift.setFlag(TShiftFlag::Shift, keys.testFlag(Qt::ShiftModifier));
    shift.setFlag(TShiftFlag::Alt, keys.testFlag(Qt::AltModifier));
    shift.setFlag(TShiftFlag::Ctrl, keys.testFlag(Qt::ControlModifier));
    shift.setFlag(TShiftFlag::Left, buttons.testFlag(Qt::LeftButton));
    shift.setFlag(TShiftFlag::Right, buttons.testFlag(Qt::RightButton));
    shift.setFlag(TShiftFlag::Middle, buttons.testFlag(Qt::MiddleButton));
    shift.setFlag(TShiftFlag::Double, doubleClick);
    return shift;
}

QPoint pixelOf(const QMouseEvent& event)
{
    const QPointF at = event.position();
    return QPoint(Nearest(at.x()), Nearest(at.y()));
}

// A double as its bits: 0 and -0 are written differently, and a NaN draws
// the same as itself.
std::uint64_t bitsOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return bitsOf(x) == bitsOf(y); });
}

} // namespace

// Everything Redraw draws from but the traces, compared by value. The
// canvas's font and metrics belong to the picture: a new picture comes with
// a new canvas.
struct TWykres::TRedrawInputs {
    // Only a trace not drawn from its points keeps its ranges: those of a
    // trace drawn from its points are left out (zero).
    std::array<std::uint64_t, 8> KeptRanges;
    std::array<std::uint64_t, 4> Numbers; // fixed Y range, StepX, RangeMargin
    std::array<int, 5> Counts;
    std::array<bool, 10> Switches;
    std::array<QColor, 2> Colors;
    std::array<QString, 2> Units;
    QSize Size;
    QLocale Locale; // the labels' decimal separator
    bool operator==(const TRedrawInputs&) const = default;
};

// The last redraw that drew: its inputs, the ranges and margins it left, and
// the key of the picture it left, which any later drawing changes. The
// traces are compared where they stand and copied only when a redraw draws.
struct TWykres::TLastRedraw {
    TRedrawInputs Inputs;
    std::array<std::vector<double>, 4> Traces; // Wykr1X, Wykr1Y, Wykr2X, Wykr2Y
    TRanges Ranges1, Ranges2;
    int LeftMargin, BottomMargin, RightMargin, TopMargin;
    int PlotWidth, PlotHeight;
    qint64 PictureKey;
};

// Everything Clear and DrawAxes put into the picture, worked out before any
// of it is painted: two redraws with equal ones paint the same background.
struct TWykres::TAxesDrawing {
    struct TLine {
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
};

// What the axes are worked out from, and some more: everything Redraw draws
// from but the traces, the ranges worked out from them and the canvas's font
// (a new picture may come with another). Equal ones give an equal drawing
// without its labels being laid out again.
struct TWykres::TAxesInputs {
    TRedrawInputs Redraw;
    std::array<std::uint64_t, 4> Ranges; // Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY
    QFont Font;
    bool operator==(const TAxesInputs&) const = default;
};

struct TWykres::TKeptAxes {
    TAxesInputs Inputs;
    TAxesDrawing Drawing;
    TCanvasSnapshot Picture;
};

int ScaleToPixels(double value, double min, double max, int span)
{
    const double offset = (value - min) / (max - min) * span;
    return Nearest(std::clamp(offset, -PixelLimit, PixelLimit));
}

TWykres::TWykres(QWidget* owner)
    : TImage(owner)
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
    const std::size_t n = std::size_t(std::max(FNumPoints, 0));
    return n > 0 && x.size() >= n && y.size() >= n;
}

void TWykres::ComputeRanges()
{
    TRanges r1{Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY};
    TRanges r2{Wykr2MinX, Wykr2MaxX, Wykr2MinY, Wykr2MaxY};
    const bool points1 = holdsPoints(Wykr1X, Wykr1Y), points2 = holdsPoints(Wykr2X, Wykr2Y);
    // A visible trace without its points keeps its ranges untouched.
    const bool frozen1 = FWykr1Visible && !points1, frozen2 = FWykr2Visible && !points2;
    const bool fresh1 = FWykr1Visible && points1, fresh2 = FWykr2Visible && points2;

    if (fresh1)
        r1 = scanRanges(Wykr1X, Wykr1Y, FNumPoints);
    if (fresh2)
        r2 = scanRanges(Wykr2X, Wykr2Y, FNumPoints);

    if (CommonScale && fresh1 && fresh2) {
        r1.MaxX = r2.MaxX = std::max(r1.MaxX, r2.MaxX);
        r1.MaxY = r2.MaxY = std::max(r1.MaxY, r2.MaxY);
        r1.MinX = r2.MinX = std::min(r1.MinX, r2.MinX);
        r1.MinY = r2.MinY = std::min(r1.MinY, r2.MinY);
    }

    // Only ranges scanned now get the margin: a hidden trace's kept ranges
    // would otherwise grow again on every call.
    if (RangeMargin > 0) {
        if (fresh1)
            addMargin(r1, RangeMargin);
        if (fresh2)
            addMargin(r2, RangeMargin);
    }

    if (!frozen1) {
        widenIfEmpty(r1.MinY, r1.MaxY);
        widenIfEmpty(r1.MinX, r1.MaxX);
    }
    if (!frozen2) {
        widenIfEmpty(r2.MinY, r2.MaxY);
        widenIfEmpty(r2.MinX, r2.MaxX);
    }

    if (FSymetrycznyX) {
        if (!frozen1)
            makeSymmetric(r1.MinX, r1.MaxX);
        if (!frozen2)
            makeSymmetric(r2.MinX, r2.MaxX);
    }
    if (FSymetrycznyY) {
        if (!frozen1)
            makeSymmetric(r1.MinY, r1.MaxY);
        if (!frozen2)
            makeSymmetric(r2.MinY, r2.MaxY);
    }

    if (FixedY) {
        r1.MinY = FixedMinY;
        r1.MaxY = FixedMaxY;
    }

    Wykr1MinX = r1.MinX, Wykr1MaxX = r1.MaxX, Wykr1MinY = r1.MinY, Wykr1MaxY = r1.MaxY;
    Wykr2MinX = r2.MinX, Wykr2MaxX = r2.MaxX, Wykr2MinY = r2.MinY, Wykr2MaxY = r2.MaxY;
}

double TWykres::PeakY()
{
    ComputeRanges();
    return Wykr1MaxY;
}

void TWykres::Redraw()
{
    TRedrawInputs inputs = redrawInputs();
    if (drawsAsLastRedraw(inputs)) {
        const TLastRedraw& last = *FLastRedraw;
        Wykr1MinX = last.Ranges1.MinX, Wykr1MaxX = last.Ranges1.MaxX;
        Wykr1MinY = last.Ranges1.MinY, Wykr1MaxY = last.Ranges1.MaxY;
        Wykr2MinX = last.Ranges2.MinX, Wykr2MaxX = last.Ranges2.MaxX;
        Wykr2MinY = last.Ranges2.MinY, Wykr2MaxY = last.Ranges2.MaxY;
        LeftMargin = last.LeftMargin, BottomMargin = last.BottomMargin;
        RightMargin = last.RightMargin, TopMargin = last.TopMargin;
        PlotWidth = last.PlotWidth, PlotHeight = last.PlotHeight;
        return;
    }
    TCanvas& canvas = CanvasForDrawing();
    ComputeRanges();
    paintBackground(canvas, inputs);
    if (FWykr2Visible)
        drawTrace(canvas, Wykr2X, Wykr2Y, Wykr2Color, Wykr2MinX, Wykr2MaxX, Wykr2MinY, Wykr2MaxY);
    if (FWykr1Visible)
        drawTrace(canvas, Wykr1X, Wykr1Y, Wykr1Color, Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY);
    if (!FLastRedraw)
        FLastRedraw = std::make_unique<TLastRedraw>();
    TLastRedraw& last = *FLastRedraw;
    last.Inputs = std::move(inputs);
    // Assigned into the kept vectors, so a redraw allocates nothing.
    last.Traces[0] = Wykr1X, last.Traces[1] = Wykr1Y, last.Traces[2] = Wykr2X, last.Traces[3] = Wykr2Y;
    last.Ranges1 = {Wykr1MinX, Wykr1MaxX, Wykr1MinY, Wykr1MaxY};
    last.Ranges2 = {Wykr2MinX, Wykr2MaxX, Wykr2MinY, Wykr2MaxY};
    last.LeftMargin = LeftMargin, last.BottomMargin = BottomMargin;
    last.RightMargin = RightMargin, last.TopMargin = TopMargin;
    last.PlotWidth = PlotWidth, last.PlotHeight = PlotHeight;
    last.PictureKey = Picture().cacheKey();
    ShowDrawing();
}

TWykres::TRedrawInputs TWykres::redrawInputs() const
{
    // As in ComputeRanges: a visible trace with its points is scanned afresh.
    const bool kept1 = !(FWykr1Visible && holdsPoints(Wykr1X, Wykr1Y));
    const bool kept2 = !(FWykr2Visible && holdsPoints(Wykr2X, Wykr2Y));
    const auto keptBits = [](bool kept, double value) { return kept ? bitsOf(value) : 0; };
    return {
        {keptBits(kept1, Wykr1MinX), keptBits(kept1, Wykr1MaxX), keptBits(kept1, Wykr1MinY),
         keptBits(kept1, Wykr1MaxY), keptBits(kept2, Wykr2MinX), keptBits(kept2, Wykr2MaxX),
         keptBits(kept2, Wykr2MinY), keptBits(kept2, Wykr2MaxY)},
        {bitsOf(FixedMinY), bitsOf(FixedMaxY), bitsOf(StepX), bitsOf(RangeMargin)},
        {FNumPoints, DivisionsX, DivisionsY, SelFrom, SelTo},
        {FWykr1Visible, FWykr2Visible, FIntegerX, FSymetrycznyX, FSymetrycznyY, FixedY, AxeXVisible, AxeYVisible,
         CommonScale, SelectionMode},
        {Wykr1Color, Wykr2Color},
        {UnitX, UnitY},
        size(),
        QLocale(),
    };
}

bool TWykres::drawsAsLastRedraw(const TRedrawInputs& inputs)
{
    if (!FLastRedraw || FLastRedraw->Inputs != inputs)
        return false;
    const std::array<std::vector<double>, 4>& traces = FLastRedraw->Traces;
    if (!sameBits(traces[0], Wykr1X) || !sameBits(traces[1], Wykr1Y) || !sameBits(traces[2], Wykr2X)
        || !sameBits(traces[3], Wykr2Y))
        return false;
    // Any drawing since changed the picture's key, as every write access to
    // an image does (the selection read-out of a drag, a new picture after a
    // resize). A picture larger than the control is not cleared wholly, so
    // only one of the control's size is kept.
    const QImage& picture = Picture();
    return picture.cacheKey() == FLastRedraw->PictureKey && picture.size() == size();
}

void TWykres::Clear()
{
    TCanvas& canvas = Canvas();
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetBrushColor(Qt::black);
    canvas.SetPenColor(Qt::black);
    canvas.FillRect(0, 0, width(), height());
}

QString TWykres::xLabelText(double value, double q) const
{
    if (FIntegerX || q - std::trunc(q) <= IntegerLabelTolerance)
        return QString::number(Nearest(value));
    return FormatValue(value);
}

TAxesLayout TWykres::LayoutAxes(const TCanvas& canvas) const
{
    TAxesLayout layout;
    const int width = this->width(), height = this->height();

    if (AxeYVisible) {
        const double widest = std::abs(Wykr1MaxY) >= std::abs(Wykr1MinY) ? Wykr1MaxY : Wykr1MinY;
        layout.LeftMargin = canvas.TextWidth(FormatValue(widest)) + 8;
        layout.TopMargin = canvas.TextHeight(FormatValue(Wykr1MaxY));
    } else {
        layout.LeftMargin = BareLeftMargin;
        layout.TopMargin = BareTopMargin;
    }
    if (AxeXVisible) {
        layout.BottomMargin = canvas.TextHeight(FormatValue(Wykr1MaxY)) + 5;
        const double last = Wykr1MaxX * StepX;
        layout.RightMargin = canvas.TextWidth(xLabelText(last, 0.9 * Wykr1MaxX * StepX)) - 2;
    } else {
        layout.RightMargin = BareRightMargin;
        layout.BottomMargin = BareBottomMargin;
    }
    layout.PlotWidth = width - layout.LeftMargin - layout.RightMargin;
    layout.PlotHeight = height - layout.BottomMargin - layout.TopMargin;
    const int bottom = height - layout.BottomMargin;

    if (AxeXVisible && DivisionsX >= 0) {
        // The scale spans NumPoints points, one more than the trace's range.
        const long double dx = static_cast<long double>(layout.PlotWidth) / DivisionsX;
        const double sx = (Wykr1MaxX - Wykr1MinX + 1) / DivisionsX;
        const double q = Wykr1MaxX * StepX / DivisionsX;
        for (int k = 0; k <= DivisionsX; ++k) {
            const int px = Nearest(k * dx) + layout.LeftMargin;
            layout.XTicks.push_back(px);
            layout.XLabels.push_back({px - 4, bottom + 4, xLabelText((k * sx + Wykr1MinX) * StepX, q)});
        }
    }
    if (AxeYVisible && DivisionsY >= 0) {
        const long double dy = static_cast<long double>(layout.PlotHeight) / DivisionsY;
        const double sy = (Wykr1MaxY - Wykr1MinY) / DivisionsY;
        for (int k = 0; k <= DivisionsY; ++k) {
            const int py = bottom - Nearest(k * dy);
            const QString text = FormatValue(k * sy + Wykr1MinY);
            layout.YTicks.push_back(py);
            layout.YLabels.push_back({layout.LeftMargin - canvas.TextWidth(text) - 5, py - 6, text});
        }
    }
    return layout;
}

void TWykres::DrawAxes()
{
    TCanvas& canvas = Canvas();
    const TAxesDrawing axes = axesDrawing(canvas);
    useMargins(axes.Layout);
    paintAxes(canvas, axes);
}

TWykres::TAxesDrawing TWykres::axesDrawing(const TCanvas& canvas) const
{
    TAxesDrawing axes{size(), canvas.Font(), LayoutAxes(canvas), {}, UnitX, UnitY, std::nullopt};
    const TAxesLayout& layout = axes.Layout;
    const int left = layout.LeftMargin, top = layout.TopMargin;
    const int right = width() - layout.RightMargin, bottom = height() - layout.BottomMargin;
    // Zero lines: only where zero lies strictly inside the plot area.
    if (Wykr1MaxY - Wykr1MinY != 0 && Wykr1MaxX - Wykr1MinX != 0) {
        const int y0 = bottom - ScaleToPixels(0, Wykr1MinY, Wykr1MaxY, bottom - top);
        if (top < y0 && y0 < bottom)
            axes.ZeroLines.push_back({left, y0, right, y0});
        const int x0 = left + ScaleToPixels(0, Wykr1MinX, Wykr1MaxX, right - left);
        if (left < x0 && x0 < right)
            axes.ZeroLines.push_back({x0, top, x0, bottom});
    } else {
        const int middle = top + (bottom - top) / 2;
        axes.ZeroLines.push_back({left, middle, right, middle});
    }
    if (SelectionMode)
        axes.SelectionText = SelectionText(SelFrom, SelTo);
    return axes;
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

void TWykres::paintAxes(TCanvas& canvas, const TAxesDrawing& axes)
{
    canvas.SetPenColor(Gray);
    canvas.SetFontColor(Qt::white);
    canvas.SetPenStyle(TPenStyle::Solid);
    const TAxesLayout& layout = axes.Layout;
    const int left = layout.LeftMargin, top = layout.TopMargin;
    const int right = axes.Size.width() - layout.RightMargin, bottom = axes.Size.height() - layout.BottomMargin;

    for (std::size_t k = 0; k < layout.XTicks.size(); ++k) {
        canvas.MoveTo(layout.XTicks[k], bottom - 2);
        canvas.LineTo(layout.XTicks[k], bottom + 3);
        canvas.TextOut(layout.XLabels[k].X, layout.XLabels[k].Y, layout.XLabels[k].Text);
    }
    for (std::size_t k = 0; k < layout.YTicks.size(); ++k) {
        canvas.MoveTo(left - 3, layout.YTicks[k]);
        canvas.LineTo(left + 2, layout.YTicks[k]);
        canvas.TextOut(layout.YLabels[k].X, layout.YLabels[k].Y, layout.YLabels[k].Text);
    }

    canvas.SetPenStyle(TPenStyle::Dot);
    for (const TAxesDrawing::TLine& line : axes.ZeroLines) {
        canvas.MoveTo(line.X1, line.Y1);
        canvas.LineTo(line.X2, line.Y2);
    }

    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.MoveTo(left, bottom);
    canvas.LineTo(right, bottom);
    canvas.MoveTo(left, top);
    canvas.LineTo(right, top);
    canvas.MoveTo(left, top);
    canvas.LineTo(left, bottom);
    canvas.MoveTo(right, top);
    canvas.LineTo(right, bottom);

    canvas.SetFontColor(Silver);
    if (!axes.UnitX.isEmpty())
        canvas.TextOut(axes.Size.width() - canvas.TextWidth(axes.UnitX) - 4, bottom - 10, axes.UnitX);
    if (!axes.UnitY.isEmpty())
        canvas.TextOut(left + 5, 0, axes.UnitY);

    if (axes.SelectionText) {
        canvas.SetFontColor(Red);
        canvas.TextOut(left + 5, 0, *axes.SelectionText);
    }
}

// Clear and DrawAxes, or the picture they made last, with the canvas's
// state as they left it, when they would draw the same again: the axes
// rarely change between two redraws, and copying them back costs a tenth
// of drawing them. Equal inputs are known to draw the same without the
// labels being laid out again. Only a picture of the control's size is
// kept, since Clear leaves the rest of a larger one as it was.
void TWykres::paintBackground(TCanvas& canvas, const TRedrawInputs& redrawInputs)
{
    TAxesInputs inputs{redrawInputs, {bitsOf(Wykr1MinX), bitsOf(Wykr1MaxX), bitsOf(Wykr1MinY), bitsOf(Wykr1MaxY)},
                       canvas.Font()};
    const bool ownSize = Picture().size() == size();
    const auto restoreKept = [&](bool same) { return ownSize && same && canvas.Restore(FKeptAxes->Picture); };
    if (restoreKept(FKeptAxes && FKeptAxes->Inputs == inputs)) {
        useMargins(FKeptAxes->Drawing.Layout);
        return;
    }
    TAxesDrawing axes = axesDrawing(canvas);
    useMargins(axes.Layout);
    if (restoreKept(FKeptAxes && FKeptAxes->Drawing == axes)) {
        FKeptAxes->Inputs = std::move(inputs);
        return;
    }
    Clear();
    paintAxes(canvas, axes);
    if (!ownSize)
        return;
    if (!FKeptAxes)
        FKeptAxes = std::make_unique<TKeptAxes>();
    canvas.Save(FKeptAxes->Picture);
    FKeptAxes->Inputs = std::move(inputs);
    FKeptAxes->Drawing = std::move(axes);
}

void TWykres::drawTrace(TCanvas& canvas, const std::vector<double>& x, const std::vector<double>& y,
                        const QColor& color, double minX, double maxX, double minY, double maxY)
{
    // An empty range has no scale to draw on; a trace without its points
    // (shown again after a resize while hidden) has nothing to draw.
    if (maxY - minY == 0 || maxX - minX == 0 || !holdsPoints(x, y))
        return;
    canvas.SetPenColor(color);
    const int bottom = height() - BottomMargin;
    const auto pixelX = [&](int i) { return ScaleToPixels(x[i], minX, maxX, PlotWidth) + LeftMargin; };
    const auto pixelY = [&](int i) { return bottom - ScaleToPixels(y[i], minY, maxY, PlotHeight); };
    canvas.MoveTo(pixelX(0), pixelY(0));
    for (int i = 0; i < FNumPoints; ++i)
        canvas.LineTo(pixelX(i), pixelY(i));
}

bool TWykres::hasPlotArea() const
{
    return PlotWidth > 0 && PlotHeight > 0 && width() - LeftMargin - RightMargin > 0
        && height() - BottomMargin - TopMargin > 0;
}

QString TWykres::ReadOut(int x, int y) const
{
    if (!hasPlotArea())
        return {};
    const long double plotWidth = width() - LeftMargin - RightMargin;
    const long double plotHeight = height() - BottomMargin - TopMargin;
    const long double xValue = (x - LeftMargin) / plotWidth * (static_cast<long double>(Wykr1MaxX) - Wykr1MinX) * StepX
        + static_cast<long double>(Wykr1MinX) * StepX;
    const long double yValue = Wykr1MinY + (height() - y - BottomMargin) / plotHeight * (static_cast<long double>(Wykr1MaxY) - Wykr1MinY);
    return QStringLiteral("X= %1   Y= %2").arg(Nearest(xValue)).arg(Nearest(yValue));
}

int TWykres::SelectionOffset(int x) const
{
    const int right = width() - RightMargin;
    if (x < LeftMargin)
        return 0;
    if (x > right)
        return right - LeftMargin;
    return x - LeftMargin;
}

int TWykres::SelectionIndex(int offset) const
{
    const long double plotWidth = width() - RightMargin - LeftMargin;
    return Nearest(offset / plotWidth * (static_cast<long double>(FNumPoints) - 1));
}

QString TWykres::DragText(int from, int to)
{
    return QStringLiteral("Zaznaczenie   od: %1  do: %2").arg(from).arg(to);
}

QString TWykres::SelectionText(int from, int to)
{
    return QStringLiteral("Zaznaczenie     od: %1    do: %2").arg(from).arg(to);
}

void TWykres::MouseDown(TMouseButton /*button*/, TShiftState shift, int x, int y)
{
    if (shift == TShiftFlag::Left) {
        const QString text = ReadOut(x, y);
        if (!text.isEmpty()) {
            SetHint(text);
            SetShowHint(true);
            showReadOut();
        }
    }
    if (shift == TShiftFlag::Right)
        showMenu();
    if (SelectionMode && hasPlotArea()) {
        Selecting = true;
        SelStartPx = SelectionOffset(x);
    }
}

void TWykres::MouseMove(TShiftState /*shift*/, int x, int /*y*/)
{
    if (!Selecting || !SelectionMode || !hasPlotArea())
        return;
    SelEndPx = SelectionOffset(x);
    SelFrom = SelectionIndex(SelStartPx);
    SelTo = SelectionIndex(SelEndPx);
    // Only the text changes during a drag; the wide blank covers the digits
    // of a longer previous read-out.
    TCanvas& canvas = Canvas();
    canvas.SetBrushColor(Qt::black);
    canvas.SetFontColor(Red);
    canvas.TextOut(LeftMargin + 60, 0, QString(36, QLatin1Char(' ')));
    canvas.TextOut(LeftMargin + 5, 0, DragText(SelFrom, SelTo));
}

void TWykres::MouseUp(TMouseButton button, TShiftState /*shift*/, int x, int /*y*/)
{
    // Qt takes a tooltip down on any button event: the read-out of a press
    // stays when the button is let go where it was pressed.
    if (button == TMouseButton::Left && FReadOutAt == QCursor::pos())
        showReadOut();
    if (!SelectionMode || !hasPlotArea())
        return;
    Selecting = false;
    SelEndPx = SelectionOffset(x);
    if (SelEndPx < SelStartPx)
        std::swap(SelStartPx, SelEndPx);
    SelFrom = SelectionIndex(SelStartPx);
    SelTo = SelectionIndex(SelEndPx);
    Redraw();
}

// Shown at once, where the pointer is, for as long as it rests there;
// without it Qt shows the tooltip only once the pointer moves again.
void TWykres::showReadOut()
{
    FReadOutAt = QCursor::pos();
    constexpr int restArea = 2; // pixels the pointer may wander
    const QPoint at = mapFromGlobal(*FReadOutAt);
    ShowHintAt(*FReadOutAt, QRect(at, at).adjusted(-restArea, -restArea, restArea, restArea),
               std::numeric_limits<int>::max());
    // A press on an inactive window activates it, and the activation takes
    // every tooltip down: the read-out comes back once it is done, if the
    // pointer still rests where it was pressed.
    if (!isActiveWindow())
        connect(
            qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this] {
                QTimer::singleShot(0, this, [this] {
                    if (FReadOutAt == QCursor::pos())
                        showReadOut();
                });
            },
            Qt::SingleShotConnection);
}

void TWykres::BuildMenu()
{
    // Released once control returns to the event loop: the old menu may still
    // be finishing the event that closed it.
    if (ChartMenu)
        ChartMenu->deleteLater();
    ChartMenu = new QMenu(this);
    const char* const captions[] = {"Axe X", "Axe Y", "-", "Common Scale"};
    for (std::size_t i = 0; i < ChartMenuItems.size(); ++i) {
        // A caption of a single "-" is a separator line and nothing else:
        // styles draw a separator's text beside its line.
        const QString caption = QString::fromLatin1(captions[i]);
        const bool separator = caption == QLatin1String("-");
        ChartMenuItems[i] = new QAction(separator ? QString() : caption, ChartMenu);
        ChartMenuItems[i]->setSeparator(separator);
        ChartMenu->addAction(ChartMenuItems[i]);
    }
    connect(ChartMenuItems[AxeXItem], &QAction::triggered, this, &TWykres::AxeXClick);
    connect(ChartMenuItems[AxeYItem], &QAction::triggered, this, &TWykres::AxeYClick);
    connect(ChartMenuItems[CommonScaleItem], &QAction::triggered, this, &TWykres::CommonScaleClick);
}

void TWykres::showMenu()
{
    BuildMenu();
    SetCheckMark(ChartMenuItems[AxeXItem], AxeXVisible);
    SetCheckMark(ChartMenuItems[AxeYItem], AxeYVisible);
    SetCheckMark(ChartMenuItems[CommonScaleItem], CommonScale);
    ChartMenuItems[CommonScaleItem]->setEnabled(FWykr1Visible && FWykr2Visible);
    ChartMenu->popup(QCursor::pos());
}

// An item that is on has already flipped its own mark when it is triggered,
// so the handlers set the mark from the setting instead of flipping it again.
void TWykres::AxeXClick()
{
    AxeXVisible = !AxeXVisible;
    if (ChartMenuItems[AxeXItem])
        SetCheckMark(ChartMenuItems[AxeXItem], AxeXVisible);
    Redraw();
}

void TWykres::AxeYClick()
{
    AxeYVisible = !AxeYVisible;
    if (ChartMenuItems[AxeYItem])
        SetCheckMark(ChartMenuItems[AxeYItem], AxeYVisible);
    Redraw();
}

void TWykres::CommonScaleClick()
{
    CommonScale = !CommonScale;
    if (ChartMenuItems[CommonScaleItem])
        SetCheckMark(ChartMenuItems[CommonScaleItem], CommonScale);
    Redraw();
}

void TWykres::pointerDown(QMouseEvent* event, bool doubleClick)
{
    event->accept();
    if (const std::optional<TMouseButton> button = mouseButtonOf(event->button())) {
        const QPoint at = pixelOf(*event);
        MouseDown(*button, shiftStateOf(*event, doubleClick), at.x(), at.y());
    }
}

void TWykres::mousePressEvent(QMouseEvent* event)
{
    pointerDown(event, false);
}

// Qt delivers the second press of a double click here instead of as a press.
void TWykres::mouseDoubleClickEvent(QMouseEvent* event)
{
    pointerDown(event, true);
}

void TWykres::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint at = pixelOf(*event);
    MouseMove(shiftStateOf(*event, false), at.x(), at.y());
}

void TWykres::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (const std::optional<TMouseButton> button = mouseButtonOf(event->button())) {
        const QPoint at = pixelOf(*event);
        MouseUp(*button, shiftStateOf(*event, false), at.x(), at.y());
    }
}
