/*
 * Builds one CSV text from the outcomes of many takes. The header joins the fixed first columns to
 * the measures' names, and each outcome with an analysis then adds a row. VoicedSeconds fills the
 * third column from the same analysis.
 */
#include "Ltas/TakeTable.h"

#include "Ltas/LtasCsv.h"
#include "VoiceAnalysis/VoiceMeasures.h"

namespace {

constexpr int SecondsDecimals = 2;

} // namespace

std::optional<double> VoicedSeconds(const TRecordingAnalysis& analysis)
{
    if (!analysis.Measures)
        return std::nullopt;
    const std::optional<double>& fraction = analysis.Measures->Values[TVoiceMeasures::VoicedFraction];
    if (!fraction)
        return std::nullopt;
    // A voiced fraction of 0.5 in a 10 s recording gives 5 s.
    return *fraction * analysis.Seconds;
}

QByteArray TakeTableCsv(const std::vector<TTakeOutcome>& takes)
{
    QByteArray csv = TakeTableStart;
    for (const TVoiceMeasures::TInfo& info : TVoiceMeasures::Info)
        csv += QByteArray(",") + info.Name;
    csv += "\r\n";
    for (const TTakeOutcome& take : takes) {
        if (!take.Analysis)
            continue;
        const TRecordingAnalysis& analysis = *take.Analysis;
        csv += CsvField(take.Path) + ',' + QByteArray::number(analysis.Seconds, 'f', SecondsDecimals) + ',';
        if (const std::optional<double> voiced = VoicedSeconds(analysis))
            csv += QByteArray::number(*voiced, 'f', SecondsDecimals);
        // The comma is written even without measures, so a row with none has as many fields as a
        // measured one.
        for (int index = 0; index < TVoiceMeasures::Count; ++index)
            csv += ',' + (analysis.Measures ? CsvField(analysis.Measures->Text(index)) : QByteArray());
        csv += "\r\n";
    }
    return csv;
}
