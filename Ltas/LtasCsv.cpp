/*
 * Builds the CSV text of the spectra in memory, one column per recording, with CsvField quoting
 * the names in the header row.
 */
#include "Ltas/LtasCsv.h"

#include "Ltas/FileName.h"

#include <algorithm>

namespace {

constexpr int AmplitudeDecimals = 4; // well below one 16-bit sample unit

} // namespace

QByteArray CsvField(const QString& text)
{
    // A file name as its bytes, even where they are not UTF-8.
    QByteArray field = FileName::Bytes(text);
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n') && !field.contains('\r'))
        return field;
    // Inner quotes are doubled before the outer pair is added: a"b,c becomes "a""b,c".
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

QByteArray LtasCsv(const QStringList& names, const std::vector<std::vector<double>>& columns,
                   const std::vector<std::size_t>& bandPoints, double hertzPerPoint)
{
    QByteArray csv = "frequency_hz";
    for (const QString& name : names)
        csv += ',' + CsvField(name);
    csv += "\r\n";
    const std::size_t points = columns.empty() ? 0 : columns.front().size();
    // The widest band sets the rows: bands of 128 and 256 in 512 points give 256 rows, the first
    // column empty from row 128 on.
    const std::size_t rows = bandPoints.empty()
        ? 0
        : std::min(points, *std::max_element(bandPoints.begin(), bandPoints.end()));
    for (std::size_t i = 0; i < rows; ++i) {
        csv += QByteArray::number(double(i) * hertzPerPoint, 'f', 3);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            csv += ',';
            // bandPoints needs an entry for each column; the comma is written either way, so the
            // columns stay aligned.
            if (i < bandPoints[c])
                csv += QByteArray::number(columns[c][i], 'f', AmplitudeDecimals);
        }
        csv += "\r\n";
    }
    return csv;
}
