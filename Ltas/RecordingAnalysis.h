#pragma once

#include "Ltas/LtasOptions.h"
#include "VoiceAnalysis/PitchContour.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Everything the command takes from one recording in one reading: its
// average spectrum by the method asked for, the lines that tell how it was
// made, and, when asked, its pitch contour and voice measures. Throws TLtasError when the
// recording cannot be averaged.
struct TRecordingAnalysis
{
    std::vector<double> Mean;   // WidePoints values; 0 above the recording's band
    std::size_t BandPoints = 0; // the points within the recording's band
    long long Blocks = 0;       // averaged
    std::optional<TVoiceMeasures> Measures;
    TPitchContour Pitch; // no frames unless an output needs it
    QStringList Report;

    static TRecordingAnalysis Of(const QString& path, const TLtasOptions& options);
};

// How many points from 0 Hz on a recording at `sampleRate` fills once
// converted to 16 000 Hz: up to its Nyquist frequency, and below the
// conversion's own cut-off where it was converted.
std::size_t BandPointsOf(int sampleRate);
// The frequency of the last of `bandPoints` points.
double TopHz(std::size_t bandPoints);
