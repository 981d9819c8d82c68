/*
 * Turns sets of voice measures into a CSV and a fixed-width text table, one row per measure with a
 * column for each set. Both walk the measures in index order and, given more than one set, close
 * each row with MeasureDifference of the first two; the CSV leaves a missing difference empty
 * where the table shows a dash.
 */
#include "Ltas/MeasuresText.h"

#include "Ltas/LtasCsv.h"

QString MeasureDifference(const TVoiceMeasures& file, const TVoiceMeasures& templ, int index)
{
    const auto& a = file.Values[std::size_t(index)];
    const auto& b = templ.Values[std::size_t(index)];
    if (index == TVoiceMeasures::PitchNote || !a || !b)
        return {};
    // Subtracts first and rounds after: at one decimal, 10.04 and 9.96 give 0.1, not the 0.0 that
    // subtracting the rounded texts would give.
    return QString::number(*a - *b, 'f', TVoiceMeasures::Info[std::size_t(index)].Decimals);
}

QByteArray MeasuresCsv(const QStringList& names, const std::vector<TVoiceMeasures>& measures)
{
    QByteArray csv = "measure";
    for (const QString& name : names)
        csv += ',' + CsvField(name);
    if (measures.size() > 1)
        csv += ",difference";
    csv += "\r\n";
    for (int index = 0; index < TVoiceMeasures::Count; ++index) {
        csv += TVoiceMeasures::Info[std::size_t(index)].Name;
        for (const TVoiceMeasures& m : measures)
            csv += ',' + CsvField(m.Text(index));
        if (measures.size() > 1)
            csv += ',' + MeasureDifference(measures[0], measures[1], index).toUtf8();
        csv += "\r\n";
    }
    return csv;
}

QString MeasuresTable(const QStringList& names, const std::vector<TVoiceMeasures>& measures)
{
    constexpr int labelWidth = 32, columnWidth = 14;
    // A long name keeps its end, where the names of takes differ.
    const auto column = [](const QString& text) {
        // At 14 characters or more the text becomes three dots and its last 10, 13 in all, so at
        // least one space parts it from the column before.
        return (text.size() < columnWidth ? text : QStringLiteral("...") + text.right(columnWidth - 4))
            .rightJustified(columnWidth);
    };
    QString table = QString(labelWidth, QLatin1Char(' '));
    for (const QString& name : names)
        table += column(name);
    if (measures.size() > 1)
        table += column(QStringLiteral("difference"));
    table += QLatin1Char('\n');
    for (int index = 0; index < TVoiceMeasures::Count; ++index) {
        QString line = QString::fromLatin1(TVoiceMeasures::Info[std::size_t(index)].Label).leftJustified(labelWidth);
        for (const TVoiceMeasures& m : measures) {
            const QString text = m.Text(index);
            line += column(text.isEmpty() ? QStringLiteral("-") : text);
        }
        if (measures.size() > 1) {
            const QString text = MeasureDifference(measures[0], measures[1], index);
            line += column(text.isEmpty() ? QStringLiteral("-") : text);
        }
        table += line + QLatin1Char('\n');
    }
    return table;
}
