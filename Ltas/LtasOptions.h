#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the command line of vorlena-ltas asks for:
//   vorlena-ltas [--png FILE] [--size WxH] [--csv FILE|-] [--8000]
//                [--from S] [--to S] [--gate N] FILE [TEMPLATE]
struct TLtasOptions
{
    static constexpr int DefaultWidth = 693;  // pixels, the main window's chart
    static constexpr int DefaultHeight = 126; // pixels

    bool Help = false;
    QString PngPath;                          // empty: no picture
    QSize PngSize{DefaultWidth, DefaultHeight};
    QString CsvPath;                          // "-": standard output; empty: no CSV
    bool Wide = false;                        // 0 .. 8000 Hz instead of 0 .. 4000 Hz
    double FromSeconds = 0.0;
    std::optional<double> ToSeconds;
    std::optional<std::int32_t> Gate;         // chart Y units; none: calibrate
    QStringList Files;                        // the recording, then the template

    // Throws TLtasError (usage exit) with a one-line reason. Without --png
    // and --csv the CSV goes to standard output.
    static TLtasOptions Parse(const QStringList& arguments);
};

// The --help text: usage, what it does, options, examples, exit status.
QString LtasHelpText();
