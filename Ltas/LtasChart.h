#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// One line of the picture's legend: a trace's file, how many blocks its
// average holds, and where its recording's band ends when that is below the
// chart's top.
struct TLegendEntry
{
    QString Name;
    long long Blocks = 0;
    double TopHz = 0; // 0: the trace fills the chart
};

// The picture of one or two spectra drawn off-screen by the program's chart
// TWykres with the main window's chart settings: `live` (256 or 512 points)
// as the yellow live trace, `templ` (same length), when given, as the silver
// template trace, no Y scale, X labels in Hz. Unlike the live program, whose
// quiet input is pinned to a fixed range, the chart scales to the live
// trace; without a template the template trace is hidden instead of showing
// the program's placeholder. The legend, one entry per trace in the trace's
// colour, sits in the plot area's top right corner where it fits. Needs a
// QApplication (window thread).
QImage DrawLtasChart(const std::vector<double>& live, const std::vector<double>* templ, QSize size,
                     const std::vector<TLegendEntry>& legend);
