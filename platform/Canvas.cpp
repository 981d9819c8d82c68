#include "platform/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// A dotted line paints one pixel and skips two, restarting at every LineTo.
constexpr std::int64_t DotPeriod = 3; // pixels

// Products of two coordinate differences need more than 64 bits.
__extension__ typedef __int128 Wide;

} // namespace

TCanvas::TCanvas(QImage& picture)
    : FPicture(picture)
    , FMetrics(FFont)
{
}

TCanvas::~TCanvas() = default;

void TCanvas::Flush()
{
    if (FTextPainter) {
        FTextPainter->end();
        FTextPainter.reset();
    }
}

void TCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    const int left = std::max(0, std::min(x1, x2));
    const int right = std::min(FPicture.width(), std::max(x1, x2));
    const int top = std::max(0, std::min(y1, y2));
    const int bottom = std::min(FPicture.height(), std::max(y1, y2));
    if (left >= right || top >= bottom)
        return;
    const QRgb color = FBrushColor.rgb();
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(FPicture.scanLine(y));
        std::fill(row + left, row + right, color);
    }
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
    for (std::int64_t t = first; t <= last; ++t) {
        if (FPenStyle == TPenStyle::Dot && t % DotPeriod != 0)
            continue;
        const std::int64_t m = minorStart + minorSign * std::int64_t((2 * Wide(t) * absMinor + steps) / (2 * Wide(steps)));
        if (m < 0 || m >= minorLimit)
            continue;
        const std::int64_t a = majorStart + majorSign * t;
        const int px = int(xMajor ? a : m), py = int(xMajor ? m : a);
        reinterpret_cast<QRgb*>(FPicture.scanLine(py))[px] = color;
    }
}

QPainter& TCanvas::textPainter()
{
    if (!FTextPainter) {
        FTextPainter = std::make_unique<QPainter>(&FPicture);
        FTextPainter->setFont(FFont);
        FTextPainter->setBackgroundMode(Qt::OpaqueMode);
    }
    return *FTextPainter;
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (FPicture.isNull() || text.isEmpty())
        return;
    QPainter& painter = textPainter();
    painter.setPen(FFontColor);
    painter.setBackground(FBrushColor);
    painter.drawText(QPoint(x, y + FMetrics.ascent()), text);
}

int TCanvas::TextWidth(const QString& text) const
{
    return FMetrics.horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString& /*text*/) const
{
    return FMetrics.height();
}
