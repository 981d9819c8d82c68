#pragma once

#include <QImage>

// The About window's pictures, drawn in code rather than shipped as files.

// 36 x 36: the combined male and female symbol in dark blue on a gradient
// from violet (top left) to pink (bottom right).
QImage GenderSymbolPicture();

// 16 x 16 bitmap of the "OK" button: a green tick on a grey square, on a
// background whose colour (that of the lower-left pixel) is meant to be
// transparent.
QImage OkTickBitmap();
