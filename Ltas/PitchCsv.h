#pragma once

#include "VoiceAnalysis/PitchContour.h"

#include <QByteArray>

// The pitch contour as CSV: a header row "time_s,f0_hz", then one row per
// frame with the frame's centre in seconds and its pitch in Hz, the pitch
// empty where the frame is unvoiced. '.' decimal point and CRLF, as the
// command's other CSVs.
QByteArray PitchCsv(const TPitchContour& contour);
