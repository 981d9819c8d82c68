#pragma once

#include "Ltas/TakeAnalysis.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The table of many takes, a spreadsheet's shape: a header row, then a row
// per take analysed, in the order given, with the take's name as given, its
// seconds, its seconds of voice and every measure of TVoiceMeasures::Info,
// empty where unmeasured. A take that failed has no row. Tables of separate
// runs join by keeping the first one's header.
QByteArray TakeTableCsv(const std::vector<TTakeOutcome>& takes);

// How the table starts: its first columns, which no other CSV of the command
// starts with.
inline constexpr char TakeTableStart[] = "take,seconds,voiced_seconds";

// The seconds of voice in an analysis: its voiced share of its length.
std::optional<double> VoicedSeconds(const TRecordingAnalysis& analysis);
