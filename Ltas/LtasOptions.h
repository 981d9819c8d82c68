#pragma once

#include "Ltas/LtasAverage.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line of vorlena-ltas asks for:
//   vorlena-ltas [--png FILE] [--size WxH] [--csv FILE|-] [--8000]
//                [--from S] [--to S] [--gate N|start] [--average power|amplitude]
//                FILE [TEMPLATE]
struct TLtasOptions
{
    static constexpr int DefaultWidth = 693;  // pixels, the main window's chart
    static constexpr int DefaultHeight = 126; // pixels

    bool Help = false;
    bool Version = false;
    QString PngPath;                          // empty: no picture
    QSize PngSize{DefaultWidth, DefaultHeight};
    QString CsvPath;                          // "-": standard output; empty: no CSV
    bool Wide = false;                        // 0 .. 8000 Hz instead of 0 .. 4000 Hz
    double FromSeconds = 0.0;
    std::optional<double> ToSeconds;
    TLtasGate Gate;                           // the recording's levels unless --gate
    TLtasMean Mean = TLtasMean::Power;
    QStringList Files;                        // the recording, then the template

    // Throws TLtasError (usage exit) with a one-line reason. Without --png
    // and --csv the CSV goes to standard output.
    static TLtasOptions Parse(const QStringList& arguments);
};

// The --help text: usage, what it does, options, examples, exit status.
QString LtasHelpText();
// The --version text: the name and the version, one line.
QString LtasVersionText();
