/*
 * Copies the image to 32-bit ARGB and clears each pixel that matches the key colour sampled from
 * its lower-left corner.
 */
#include "desktop/Glyph.h"

QPixmap TransparentGlyph(const QImage& bitmap)
{
    if (bitmap.isNull())
        return {};
    QImage glyph = bitmap.convertToFormat(QImage::Format_ARGB32);
    // Taken before the loop, which clears this pixel too; forcing alpha to 255 on both sides
    // compares RGB alone.
    const QRgb transparent = glyph.pixel(0, glyph.height() - 1) | 0xff000000u;
    for (int y = 0; y < glyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if ((line[x] | 0xff000000u) == transparent)
                line[x] = 0;
    }
    return QPixmap::fromImage(glyph);
}
