#pragma once

#include <QColor>

// The colours the drawn controls and their owners use, by the names the
// window system gives them.
namespace NamedColor {

inline const QColor Black(0, 0, 0);
inline const QColor Gray(128, 128, 128);
inline const QColor Silver(192, 192, 192);
inline const QColor White(255, 255, 255);
inline const QColor Red(255, 0, 0);
inline const QColor Yellow(255, 255, 0);
inline const QColor Lime(0, 255, 0);

} // namespace NamedColor
