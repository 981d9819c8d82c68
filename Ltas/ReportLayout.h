#pragma once

#include <QRectF>
#include <QSizeF>

// Where the report's parts lie on its page, in page units: an A4 page 1000
// units across, from top to bottom the heading, the files, the spectrum, the
// pitch (the recording's panel, the template's beside it) and the measures'
// table.
struct TReportLayout
{
    static constexpr QSizeF Page{1000, 1414.29}; // page units: A4, 210 by 297 mm
    static constexpr double Margin = 55;         // page units
    static constexpr double TextUnits = 14;      // page units: the body text's height (about 8 points)
    static constexpr double TitleUnits = 24;     // page units

    QRectF Heading;
    QRectF Files;
    QRectF Spectrum;
    QRectF Pitch[2]; // the template's is empty without one
    QRectF Measures;
    QRectF Footer;

    // The page for `files` recordings (1 or 2).
    static TReportLayout For(int files);
    // The height of one line of body text.
    static double LineUnits() { return TextUnits * 1.45; }
};
