#pragma once

#include "Ltas/SpectrumPicture.h"

#include <QImage>
#include <QSize>

#include <vector>

// The picture of one or two spectra drawn off-screen by the program's chart
// TWykres with the main window's chart settings: the first trace's Amplitude
// (256 or 512 points) as the yellow live trace, the second's (same length),
// when given, as the silver template trace, no Y scale, X labels in Hz.
// Unlike the live program, whose quiet input is pinned to a fixed range, the
// chart scales to the live trace; without a template the template trace is
// hidden instead of showing the program's placeholder. The legend, one
// entry per trace in the trace's colour, sits in the plot area's top right
// corner where it fits. Needs a QApplication (window thread).
QImage DrawLtasChart(const std::vector<TSpectrumTrace>& traces, QSize size);
