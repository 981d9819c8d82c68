#pragma once

#include <QColor>

// The colours the drawn controls and their owners use, by the names the
// window system gives them.
namespace NamedColor {

inline const QColor Yellow(255, 255, 0);
inline const QColor Lime(0, 255, 0);
inline const QColor Silver(192, 192, 192);

} // namespace NamedColor
