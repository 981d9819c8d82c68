#include "Ltas/MeasuresText.h"

#include "Ltas/LtasCsv.h"

namespace {

// The file's value minus the template's, where both have one.
QString DifferenceText(const std::vector<TVoiceMeasures>& measures, int index)
{
    const auto& a = measures[0].Values[std::size_t(index)];
    const auto& b = measures[1].Values[std::size_t(index)];
    if (index == TVoiceMeasures::PitchNote || !a || !b)
        return {};
    return QString::number(*a - *b, 'f', TVoiceMeasures::Decimals(index));
}

} // namespace

QByteArray MeasuresCsv(const QStringList& names, const std::vector<TVoiceMeasures>& measures)
{
    QByteArray csv = "measure";
    for (const QString& name : names)
        csv += ',' + CsvField(name);
    if (measures.size() > 1)
        csv += ",difference";
    csv += "\r\n";
    for (int index = 0; index < TVoiceMeasures::Count; ++index) {
        csv += TVoiceMeasures::Names[std::size_t(index)];
        for (const TVoiceMeasures& m : measures)
            csv += ',' + CsvField(m.Text(index));
        if (measures.size() > 1)
            csv += ',' + DifferenceText(measures, index).toUtf8();
        csv += "\r\n";
    }
    return csv;
}

QString MeasuresTable(const QStringList& names, const std::vector<TVoiceMeasures>& measures)
{
    static const char* const labels[] = {
        "alpha ratio (dB)",  "Hammarberg index (dB)",     "energy 2-4 kHz vs 0-2 kHz (dB)", "LTAS slope (dB)",
        "pitch median (Hz)", "pitch 5th percentile (Hz)", "pitch 95th percentile (Hz)",     "pitch median (note)",
        "voiced fraction",
    };
    constexpr int labelWidth = 32, columnWidth = 14;
    // A long name keeps its end, where the names of takes differ.
    const auto column = [](const QString& text) {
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
        QString line = QString::fromLatin1(labels[index]).leftJustified(labelWidth);
        for (const TVoiceMeasures& m : measures) {
            const QString text = m.Text(index);
            line += column(text.isEmpty() ? QStringLiteral("-") : text);
        }
        if (measures.size() > 1) {
            const QString text = DifferenceText(measures, index);
            line += column(text.isEmpty() ? QStringLiteral("-") : text);
        }
        table += line + QLatin1Char('\n');
    }
    return table;
}
