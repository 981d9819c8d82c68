#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// The CSV of one or more spectra of equal length: a header row "frequency_hz"
// and the column names (quoted where CSV needs it), then one row per chart
// point with its frequency in Hz and each spectrum's value there, empty from
// the column's `bandPoints` on (above its recording's band); rows above every
// column's band are left out. The decimal
// point is always '.', whatever the locale, so spreadsheets and scripts read
// it alike; lines end with CRLF as RFC 4180 asks.
QByteArray LtasCsv(const QStringList& names, const std::vector<std::vector<double>>& columns,
                   const std::vector<std::size_t>& bandPoints, double hertzPerPoint);

// One CSV field: as it is, or quoted where CSV needs it.
QByteArray CsvField(const QString& text);
