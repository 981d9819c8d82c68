#pragma once

#include <QRectF>
#include <QSizeF>

// Where the report's parts lie on its page, in page units: an A4 page 1000
// units across, from top to bottom the heading, the files, the spectrum, the
// pitch (the recording's panel, the template's beside it) and the measures'
// table. The table takes the room its rows need; the spectrum and the pitch
// share the rest.
struct TReportLayout
{
    static constexpr QSizeF Page{1000, 1414.29}; // page units: A4, 210 by 297 mm
    static constexpr double Margin = 55;         // page units
    static constexpr double TextUnits = 14;      // page units: the body text's height (about 8 points)
    static constexpr double TitleUnits = 24;     // page units
    static constexpr double SmallShare = 0.86;   // of the body text: the measures' meanings, the pitch's labels

    QRectF Heading;
    QRectF Files;
    QRectF Spectrum;
    QRectF Pitch[2]; // the template's is empty without one
    QRectF Measures;
    QRectF Footer;

    // The page for `files` recordings (1 or 2) and a table of `measures`
    // rows.
    static TReportLayout For(int files, int measures);
    // The height of one line of body text.
    static double LineUnits() { return TextUnits * 1.45; }
    // A part's heading and the gap under it.
    static double HeadingUnits() { return TextUnits * 1.5; }
    // A measure's row: its line, then the smaller line of its meaning drawn
    // a little into the first (its text ends 0.71 lines below it), so that
    // the fifteen rows leave the pictures their readable size.
    static double RowUnits() { return LineUnits() * (1 + 0.84 * SmallShare); }
};
