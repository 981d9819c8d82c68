#pragma once

#include <QImage>
#include <QPixmap>

// A bitmap button's image: every pixel with the colour of the bitmap's
// lower-left pixel is transparent, the rest is shown as drawn.
QPixmap TransparentGlyph(const QImage& bitmap);

// TransparentGlyph with a light edge in the transparent pixels around its
// dark ones, so the glyph stays readable on the dark button faces of dark
// themes; on a light face the edge disappears into the face.
QPixmap EdgedGlyph(const QImage& bitmap);
