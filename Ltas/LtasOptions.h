#pragma once

#include "VoiceAnalysis/LtasAverage.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What the command line of vorlena-ltas asks for:
//   vorlena-ltas [--png FILE|-] [--size WxH] [--csv FILE|-] [--measures FILE|-]
//                [--report FILE.pdf|FILE.png|-] [--8000] [--from S] [--to S] [--channel N] [--gate N|start]
//                [--average power|amplitude] [--chart-average] [--pitch-csv FILE|-]
//                [--pitch-range LOW-HIGH] FILE [TEMPLATE]
//   vorlena-ltas --table FILE|- [--trend FILE] [--trend-measures A,B] [--jobs N]
//                [--from S] [--to S] ... TAKE...
struct TLtasOptions
{
    static constexpr QSize ChartSize{693, 126};    // pixels, the main window's chart, for --chart-average
    static constexpr QSize DecibelSize{1200, 600}; // pixels, the decibel picture's: reads on a screen and on paper
    // The output name that means standard output.
    static inline const QString StandardOutput = QStringLiteral("-");

    bool Help = false;
    bool Version = false;
    QString PngPath;      // "-": standard output; empty: no picture
    QSize PngSize;        // invalid: the picture's own default, PictureSize()
    QString CsvPath;      // "-": standard output; empty: no CSV
    QString MeasuresPath; // "-": standard output; empty: no measures
    QString ReportPath;   // a one-page PDF or PNG by its name's suffix, "-": PDF to standard output; empty: none
    QString PitchCsvPath; // "-": standard output; empty: no pitch contour
    std::optional<std::pair<double, double>> PitchRange; // floor and ceiling in Hz; unset: found per voice
    bool Wide = false;                                   // 0 .. 8000 Hz instead of 0 .. 4000 Hz
    double FromSeconds = 0.0;
    std::optional<double> ToSeconds;
    TLtasGate Gate; // the recording's levels unless --gate
    TLtasMean Mean = TLtasMean::Power;
    bool ChartAverage = false; // the live chart's blocks and weights instead of the tapered window
    int Channel = 0;           // 1 ..: that channel alone; 0: the mean of all
    QStringList Files;         // the recording, then the template; or the takes

    // Many takes, a row each.
    QString TablePath;              // "-": standard output; empty: no table of takes
    QString TrendPath;              // .png or .pdf; empty: no trend picture
    std::vector<int> TrendMeasures; // TVoiceMeasures indexes, in the order given
    int Jobs = 0;                   // takes analysed at once; 0: one per core

    // Takes, one row each, rather than a recording and its template.
    bool ManyTakes() const { return !TablePath.isEmpty() || !TrendPath.isEmpty(); }

    // Throws TLtasError (usage exit) with a one-line reason. Without --png,
    // --csv and --measures the CSV goes to standard output.
    static TLtasOptions Parse(const QStringList& arguments);
    // The spectrum points shown: up to 4000 Hz, or 8000 Hz with --8000.
    std::size_t ShownPoints() const;
    // The picture's size: --size, or the default of its look.
    QSize PictureSize() const;
    // Whether any output needs the pitch contour: the measures, the contour,
    // the report, the picture's legend (seconds of voice), the takes' table.
    bool NeedsPitch() const
    {
        return !MeasuresPath.isEmpty() || !PitchCsvPath.isEmpty() || !ReportPath.isEmpty() || !PngPath.isEmpty()
            || ManyTakes();
    }
};
