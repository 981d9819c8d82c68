/*
 * Fills the page from both ends, the heading and files from the top, the footer and the measures'
 * table from the bottom, and splits the height left between the spectrum and the pitch.
 */
#include "Ltas/ReportLayout.h"

namespace {

constexpr double Gap = 16;             // page units between parts
constexpr double SpectrumShare = 0.55; // of the height the table leaves; the rest is the pitch's
constexpr double PitchGap = 24;        // page units between the two pitch panels

} // namespace

TReportLayout TReportLayout::For(int files, int measures)
{
    TReportLayout layout;
    const double width = Page.width() - 2 * Margin;
    double y = Margin - 10;
    layout.Heading = QRectF(Margin, y, width, TitleUnits * 1.5);
    y = layout.Heading.bottom() + Gap / 2;
    layout.Files = QRectF(Margin, y, width, files * LineUnits());
    y = layout.Files.bottom() + Gap;
    layout.Footer = QRectF(Margin, Page.height() - Margin - LineUnits() + 10, width, LineUnits());
    const double tableHeight = HeadingUnits() + LineUnits() + measures * RowUnits() + Gap / 2;
    layout.Measures = QRectF(Margin, layout.Footer.top() - Gap - tableHeight, width, tableHeight);
    // The two gaps taken off lie above and below the pitch. With 1 file and 15 measures about 602
    // units are left: 331 for the spectrum, 271 for the pitch.
    const double shared = layout.Measures.top() - y - 2 * Gap;
    layout.Spectrum = QRectF(Margin, y, width, SpectrumShare * shared);
    y = layout.Spectrum.bottom() + Gap;
    const double pitchHeight = layout.Measures.top() - Gap - y;
    if (files > 1) {
        // Of the 890 units across, each panel gets (890 - 24) / 2 = 433.
        const double half = (width - PitchGap) / 2;
        layout.Pitch[0] = QRectF(Margin, y, half, pitchHeight);
        layout.Pitch[1] = QRectF(Margin + half + PitchGap, y, half, pitchHeight);
    } else
        layout.Pitch[0] = QRectF(Margin, y, width, pitchHeight);
    return layout;
}
