#include "base/FormatValue.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int SignificantDigits = 5;

// The digits are written locale-independently (std::to_chars is the C
// locale's printf) and get their separator from one place only, Qt's view of
// the user's locale. printf itself would follow the C library's LC_NUMERIC,
// which the application object sets from the environment, so a comma locale
// would reach the text by two ways.
QString withLocaleSeparator(QString text)
{
    const QString separator = QLocale().decimalPoint();
    if (separator != QLatin1String("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

QString toText(double value, std::chars_format format, int precision)
{
    char digits[64];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value, format, precision);
    return QString::fromLatin1(digits, int(written.ptr - digits));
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
    if (!std::isfinite(value))
        return QString::number(value);

    // The decimal exponent after rounding to five significant digits decides
    // between the fixed and the scientific form.
    const QString scientific = toText(value, std::chars_format::scientific, SignificantDigits - 1);
    const auto exponentMark = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(exponentMark + 1).toInt();

    if (exponent >= SignificantDigits) {
        QString mantissa = scientific.left(exponentMark);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        return withLocaleSeparator(mantissa + QLatin1Char('E') + QString::number(exponent));
    }

    const int keptDecimals = std::min(decimals, std::max(0, SignificantDigits - 1 - exponent));
    QString text = toText(value, std::chars_format::fixed, keptDecimals);
    if (decimals > 0) {
        if (keptDecimals == 0)
            text += QLatin1Char('.');
        text += QString(decimals - keptDecimals, QLatin1Char('0'));
    }
    return withLocaleSeparator(dropNegativeZero(text));
}
