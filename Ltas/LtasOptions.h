#pragma once

#include "VoiceAnalysis/LtasAverage.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What the command line of vorlena-ltas asks for:
//   vorlena-ltas [--png FILE|-] [--size WxH] [--csv FILE|-] [--measures FILE|-]
//                [--8000] [--from S] [--to S] [--channel N] [--gate N|start]
//                [--average power|amplitude] [--chart-average] [--pitch-csv FILE|-]
//                [--pitch-range LOW-HIGH] FILE [TEMPLATE]
struct TLtasOptions
{
    static constexpr int DefaultWidth = 693;  // pixels, the main window's chart
    static constexpr int DefaultHeight = 126; // pixels
    // The output name that means standard output.
    static inline const QString StandardOutput = QStringLiteral("-");

    bool Help = false;
    bool Version = false;
    QString PngPath; // "-": standard output; empty: no picture
    QSize PngSize{DefaultWidth, DefaultHeight};
    QString CsvPath;                                     // "-": standard output; empty: no CSV
    QString MeasuresPath;                                // "-": standard output; empty: no measures
    QString PitchCsvPath;                                // "-": standard output; empty: no pitch contour
    std::optional<std::pair<double, double>> PitchRange; // floor and ceiling in Hz; unset: found per voice
    bool Wide = false;                                   // 0 .. 8000 Hz instead of 0 .. 4000 Hz
    double FromSeconds = 0.0;
    std::optional<double> ToSeconds;
    TLtasGate Gate; // the recording's levels unless --gate
    TLtasMean Mean = TLtasMean::Power;
    bool ChartAverage = false; // the live chart's blocks and weights instead of the tapered window
    int Channel = 0;           // 1 ..: that channel alone; 0: the mean of all
    QStringList Files;         // the recording, then the template

    // Throws TLtasError (usage exit) with a one-line reason. Without --png,
    // --csv and --measures the CSV goes to standard output.
    static TLtasOptions Parse(const QStringList& arguments);
    // The spectrum points shown: up to 4000 Hz, or 8000 Hz with --8000.
    std::size_t ShownPoints() const;
    // Whether any output needs the pitch contour.
    bool NeedsPitch() const { return !MeasuresPath.isEmpty() || !PitchCsvPath.isEmpty(); }
};

// The --help text: usage, what it does, options, examples, exit status.
QString LtasHelpText();
// The --version text: the name and the version, one line.
QString LtasVersionText();
