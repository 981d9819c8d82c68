#include "canvas/Canvas.h"

#include <QHash>
#include <QStaticText>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A dotted line paints one pixel and skips two, restarting at every LineTo.
constexpr std::int64_t DotPeriod = 3; // pixels

// A text laid out once for drawing, with its advance width (the width of
// its cell). The drawn controls write the same few labels on every redraw,
// and laying a text out costs several times more than drawing it.
struct TLaidOutText
{
    QStaticText Text;
    int Width;
};

// Entries are dropped all at once at this count; labels that change during
// playback would otherwise pile up.
constexpr qsizetype LaidOutTextLimit = 1024;

// Window thread only, as the canvas. Kept for the whole run (never
// destroyed, so no font object outlives the application at exit).
const TLaidOutText& layOut(const QString& text, const QFont& font, const QFontMetrics& metrics)
{
    static auto* cache = new QHash<QString, TLaidOutText>;
    static auto* cachedFont = new QFont(font);
    if (font != *cachedFont) {
        cache->clear();
        *cachedFont = font;
    }
    auto entry = cache->constFind(text);
    if (entry == cache->cend()) {
        if (cache->size() >= LaidOutTextLimit)
            cache->clear();
        TLaidOutText laidOut{QStaticText(text), metrics.horizontalAdvance(text)};
        laidOut.Text.setTextFormat(Qt::PlainText);
        laidOut.Text.prepare(QTransform(), font);
        entry = cache->insert(text, laidOut);
    }
    return *entry;
}

} // namespace

TCanvas::TCanvas(QImage& picture)
    : FPicture(picture)
    , FMetrics(FFont)
    , FWritten(picture.width(), picture.height())
{
    FWritten.AddWhole();
}

TCanvas::~TCanvas() = default;

void TCanvas::Flush()
{
    if (FTextPainter) {
        FTextPainter->end();
        FTextPainter.reset();
    }
}

void TCanvas::noteWritten(int left, int top, int right, int bottom)
{
    FWritten.Add(left, top, right, bottom);
}

void TCanvas::noteAllWritten()
{
    FWritten.AddWhole();
}

void TCanvas::Save(TCanvasSnapshot& snapshot)
{
    Flush();
    if (!FPicture.isNull() && snapshot.Pixels.size() == FPicture.size()
        && snapshot.Pixels.format() == FPicture.format())
        std::memcpy(snapshot.Pixels.bits(), FPicture.constBits(), std::size_t(FPicture.sizeInBytes()));
    else
        snapshot.Pixels = FPicture.copy();
    snapshot.PenColor = FPenColor;
    snapshot.PenStyle = FPenStyle;
    snapshot.BrushColor = FBrushColor;
    snapshot.FontColor = FFontColor;
    snapshot.PenPos = FPenPos;
}

bool TCanvas::Restore(const TCanvasSnapshot& snapshot)
{
    if (snapshot.Pixels.size() != FPicture.size() || snapshot.Pixels.format() != FPicture.format())
        return false;
    Flush();
    // Copied whole: copying only what was written since costs as much on
    // the chart's picture, and the whole-picture compare with the screen
    // that follows runs along rows, not down columns.
    if (!FPicture.isNull()) {
        std::memcpy(FPicture.bits(), snapshot.Pixels.constBits(), std::size_t(FPicture.sizeInBytes()));
        FWritten.AddWhole();
    }
    FPenColor = snapshot.PenColor;
    FPenStyle = snapshot.PenStyle;
    FBrushColor = snapshot.BrushColor;
    FFontColor = snapshot.FontColor;
    FPenPos = snapshot.PenPos;
    return true;
}

void TCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    Flush();
    const int left = std::max(0, std::min(x1, x2));
    const int right = std::min(FPicture.width(), std::max(x1, x2));
    const int top = std::max(0, std::min(y1, y2));
    const int bottom = std::min(FPicture.height(), std::max(y1, y2));
    if (left >= right || top >= bottom)
        return;
    // One row pixel by pixel, the others copied from it: a block copy is
    // several times faster than a pixel loop, and clearing the whole
    // picture on every redraw is the common case.
    const QRgb color = FBrushColor.rgb();
    auto* firstRow = reinterpret_cast<QRgb*>(FPicture.scanLine(top)) + left;
    std::fill(firstRow, firstRow + (right - left), color);
    const std::size_t rowBytes = std::size_t(right - left) * sizeof(QRgb);
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(reinterpret_cast<QRgb*>(FPicture.scanLine(y)) + left, firstRow, rowBytes);
    noteWritten(left, top, right - 1, bottom - 1);
}

// Bresenham-style rasterisation in closed form: the minor coordinate of step t
// is the major-axis fraction rounded to the nearest pixel. The closed form
// lets the loop start and stop at the picture's edge, so a line to a point
// millions of pixels away costs no more than one across the picture.
void TCanvas::LineTo(int x, int y)
{
    const std::int64_t x0 = FPenPos.x(), y0 = FPenPos.y();
    FPenPos = QPoint(x, y);
    const int width = FPicture.width(), height = FPicture.height();
    if (width == 0 || height == 0)
        return;
    Flush();

    const std::int64_t dx = std::int64_t(x) - x0, dy = std::int64_t(y) - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const std::int64_t steps = std::llabs(major); // the end point is not painted
    if (steps == 0)
        return;
    const std::int64_t majorSign = major > 0 ? 1 : -1, minorSign = minor >= 0 ? 1 : -1;
    const std::int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
    const std::int64_t majorLimit = xMajor ? width : height, minorLimit = xMajor ? height : width;

    // Steps whose major coordinate lies inside the picture.
    std::int64_t first = majorSign > 0 ? -majorStart : majorStart - (majorLimit - 1);
    std::int64_t last = majorSign > 0 ? majorLimit - 1 - majorStart : majorStart;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, steps - 1);

    const QRgb color = FPenColor.rgb();
    const std::int64_t absMinor = std::llabs(minor);
    uchar* const bits = FPicture.bits();
    const qsizetype stride = FPicture.bytesPerLine();

    // The minor offset of step t is floor((2 t |minor| + steps) / (2 steps)).
    // It is divided out once for the first painted step and then advanced
    // step by step with its exact remainder, as Bresenham does: a division
    // per pixel would cost more than the painting. With t |minor| = q steps
    // + r, that is q plus 1 when 2 r + steps reaches 2 steps; t and |minor|
    // are below 2^32, so their product fits 64 unsigned bits.
    const std::int64_t denominator = 2 * steps;
    std::int64_t offset = 0, rest = steps;
    if (first > 0) {
        const std::uint64_t product = std::uint64_t(first) * std::uint64_t(absMinor);
        const auto quotient = std::int64_t(product / std::uint64_t(steps));
        const auto remainder = std::int64_t(product % std::uint64_t(steps));
        rest = 2 * remainder + steps;
        offset = quotient;
        if (rest >= denominator) {
            rest -= denominator;
            ++offset;
        }
    }
    if (first > last)
        return;
    const std::int64_t firstMinor = minorStart + minorSign * offset;
    std::int64_t m = firstMinor;
    for (std::int64_t t = first; t <= last; ++t) {
        m = minorStart + minorSign * offset;
        const bool painted = FPenStyle == TPenStyle::Solid || t % DotPeriod == 0;
        if (painted && m >= 0 && m < minorLimit) {
            const std::int64_t a = majorStart + majorSign * t;
            const int px = int(xMajor ? a : m), py = int(xMajor ? m : a);
            reinterpret_cast<QRgb*>(bits + py * stride)[px] = color;
        }
        rest += 2 * absMinor; // |minor| <= steps: the offset grows by at most 1
        if (rest >= denominator) {
            rest -= denominator;
            ++offset;
        }
    }

    // The steps painted lie between the first and the last, the minor
    // coordinate running monotonically from firstMinor to m.
    const std::int64_t minorLow = std::min(firstMinor, m), minorHigh = std::max(firstMinor, m);
    if (minorHigh < 0 || minorLow >= minorLimit)
        return;
    const std::int64_t majorFirst = majorStart + majorSign * first, majorLast = majorStart + majorSign * last;
    const int lowMajor = int(std::min(majorFirst, majorLast)), highMajor = int(std::max(majorFirst, majorLast));
    const int lowMinor = int(std::max<std::int64_t>(minorLow, 0));
    const int highMinor = int(std::min<std::int64_t>(minorHigh, minorLimit - 1));
    if (xMajor)
        noteWritten(lowMajor, lowMinor, highMajor, highMinor);
    else
        noteWritten(lowMinor, lowMajor, highMinor, highMajor);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (FPicture.isNull() || text.isEmpty())
        return;
    const TLaidOutText& laidOut = layOut(text, FFont, FMetrics);
    FillRect(x, y, x + laidOut.Width, y + FMetrics.height());
    // A glyph may reach out of its cell.
    noteAllWritten();
    FTextPainter = std::make_unique<QPainter>(&FPicture);
    FTextPainter->setFont(FFont);
    FTextPainter->setPen(FFontColor);
    FTextPainter->drawStaticText(x, y, laidOut.Text);
}

int TCanvas::TextWidth(const QString& text) const
{
    return layOut(text, FFont, FMetrics).Width;
}

int TCanvas::TextHeight(const QString& /*text*/) const
{
    return FMetrics.height();
}
