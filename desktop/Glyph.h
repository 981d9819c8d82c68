#pragma once

#include <QImage>
#include <QPixmap>

// A bitmap button's image: every pixel with the colour of the bitmap's
// lower-left pixel is transparent, the rest is shown as drawn.
QPixmap TransparentGlyph(const QImage& bitmap);
