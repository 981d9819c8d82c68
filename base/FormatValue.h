#pragma once

#include <QString>

// Value text of the drawn controls: fixed-point with exactly `decimals`
// digits after the separator, the number first rounded to those decimals but
// to no more than five significant digits (1234.567 -> "1234.60"). When the
// rounded integer part needs more than five digits the scientific form is
// used instead: at most five significant digits without trailing zeros, "E",
// and the exponent (123456 -> "1.2346E5", 100000 -> "1E5"). The decimal
// separator is that of the user's locale as Qt knows it (QLocale(), the
// system locale unless the program chose another default); nothing else of
// the locale, not even the C library's LC_NUMERIC, changes the text.
QString FormatValue(double value, int decimals = 2);
