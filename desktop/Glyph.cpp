/*
 * Keys the background out of a bitmap by colour and, on request, outlines the dark parts of what
 * remains. Both entry points begin with the same keyed ARGB32 copy. The outline is written to a
 * second copy while neighbours are read from the first.
 */
#include "desktop/Glyph.h"

namespace {

// Below this grey level a pixel is dark enough to vanish on a dark face.
constexpr int DarkGray = 128;
const QRgb Edge = qRgba(255, 255, 255, 208);

bool isDark(QRgb pixel)
{
    // A keyed pixel is 0, whose grey level is also 0; the alpha test keeps it from counting as
    // dark.
    return qAlpha(pixel) == 255 && qGray(pixel) < DarkGray;
}

QImage transparentImage(const QImage& bitmap)
{
    if (bitmap.isNull())
        return {};
    QImage glyph = bitmap.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced on here and in the comparison, so colour alone decides.
    const QRgb transparent = glyph.pixel(0, glyph.height() - 1) | 0xff000000u;
    for (int y = 0; y < glyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if ((line[x] | 0xff000000u) == transparent)
                line[x] = 0;
    }
    return glyph;
}

} // namespace

QPixmap TransparentGlyph(const QImage& bitmap)
{
    return QPixmap::fromImage(transparentImage(bitmap));
}

QPixmap EdgedGlyph(const QImage& bitmap)
{
    const QImage glyph = transparentImage(bitmap);
    QImage edged = glyph;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (qAlpha(glyph.pixel(x, y)) != 0)
                continue;
            bool bordersDark = false;
            for (int dy = -1; dy <= 1 && !bordersDark; ++dy)
                for (int dx = -1; dx <= 1 && !bordersDark; ++dx)
                    bordersDark = glyph.valid(x + dx, y + dy) && isDark(glyph.pixel(x + dx, y + dy));
            if (bordersDark)
                edged.setPixel(x, y, Edge);
        }
    }
    return QPixmap::fromImage(edged);
}
