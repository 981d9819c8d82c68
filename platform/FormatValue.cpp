/*
 * Formats a double with at most five significant digits, either in fixed form padded with zeros to
 * the requested decimals or in scientific form. The exponent is read back from a trial scientific
 * print, so the choice of form already accounts for rounding. The locale's separator goes in last,
 * because the steps before it look for '.'.
 */
#include "platform/FormatValue.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int SignificantDigits = 5;

QString withLocaleSeparator(QString text)
{
    const QString separator = QLocale().decimalPoint();
    if (separator != QLatin1String("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

// "-0.00" carries no information: a value that rounds to zero is written unsigned.
QString dropNegativeZero(QString text)
{
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                allZero = false;
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

} // namespace

QString FormatValue(double value, int decimals)
{
    // Infinity and NaN print without an exponent, so the search for 'e' below would find nothing.
    if (!std::isfinite(value))
        return withLocaleSeparator(QString::number(value));

    // The decimal exponent after rounding to five significant digits decides
    // between the fixed and the scientific form.
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.*e", SignificantDigits - 1, value);
    const char* exponentMark = std::strchr(scientific, 'e');
    const int exponent = std::atoi(exponentMark + 1);

    // 99999.6 rounds to 1.0000e+05 and so becomes 1E5, although it is below 100000.
    if (exponent >= SignificantDigits) {
        QString mantissa = QString::fromLatin1(scientific, int(exponentMark - scientific));
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        return withLocaleSeparator(mantissa + QLatin1Char('E') + QString::number(exponent));
    }

    // Digits before the point use up the five: 123.456 has exponent 2, so four requested decimals
    // keep two, and 123.46 is padded to 123.4600.
    const int keptDecimals = std::min(decimals, std::max(0, SignificantDigits - 1 - exponent));
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.*f", keptDecimals, value);
    QString text = QString::fromLatin1(fixed);
    if (decimals > 0) {
        // With no decimals kept, printf writes no point: 12345.6 at two decimals gives 12346,
        // which needs one before its padding.
        if (keptDecimals == 0)
            text += QLatin1Char('.');
        text += QString(decimals - keptDecimals, QLatin1Char('0'));
    }
    return withLocaleSeparator(dropNegativeZero(text));
}
