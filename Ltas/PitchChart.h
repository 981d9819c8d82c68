#pragma once

#include "Ltas/PitchLayout.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <utility>

class QPainter;
struct TPitchContour;
struct TVoiceMeasures;

// One recording's pitch over time for the report: the contour on a scale of
// notes, its median as a dashed line and the band from its 5th to its 95th
// percentile shaded, in the recording's colour, its name and those figures
// above. Window thread (fonts).
class TPitchChart
{
public:
    struct TPanel
    {
        QString Name;
        const TPitchContour* Contour = nullptr;
        const TVoiceMeasures* Measures = nullptr; // the median and percentiles
        QColor Colour;
    };

    // The layout of a panel in `area` with text `textPixels` high on the
    // scale `notes` (MIDI numbers, low and high).
    static TPitchLayout LayoutFor(QRectF area, std::pair<int, int> notes, const TPitchContour& contour,
                                  double textPixels);
    // The panel's heading: its name, median and percentile band.
    static QString HeadingOf(const TPanel& panel);
    static void Paint(QPainter& painter, QRectF area, std::pair<int, int> notes, const TPanel& panel,
                      double textPixels);
};
