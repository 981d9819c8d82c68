/*
 * Builds the whole CSV in memory as UTF-8 bytes, quoting only the header names.
 */
#include "Ltas/LtasCsv.h"

namespace {

constexpr int AmplitudeDecimals = 4; // well below one 16-bit sample unit

QByteArray Field(const QString& text)
{
    QByteArray field = text.toUtf8();
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n') && !field.contains('\r'))
        return field;
    // Quotes inside are doubled: a"b becomes "a""b".
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

} // namespace

QByteArray LtasCsv(const QStringList& names, const std::vector<std::vector<double>>& columns, double hertzPerPoint)
{
    QByteArray csv = "frequency_hz";
    for (const QString& name : names)
        csv += ',' + Field(name);
    csv += "\r\n";
    // The first column sets the row count, so the others must be at least as long.
    const std::size_t points = columns.empty() ? 0 : columns.front().size();
    for (std::size_t i = 0; i < points; ++i) {
        // At 15.625 Hz per point, row 3 reads 46.875.
        csv += QByteArray::number(double(i) * hertzPerPoint, 'f', 3);
        for (const std::vector<double>& column : columns)
            csv += ',' + QByteArray::number(column[i], 'f', AmplitudeDecimals);
        csv += "\r\n";
    }
    return csv;
}
