#include "Ltas/ReportLayout.h"

namespace {

constexpr double Gap = 16;             // page units between parts
constexpr double SpectrumHeight = 420; // page units
constexpr double PitchHeight = 330;    // page units
constexpr double PitchGap = 24;        // page units between the two pitch panels

} // namespace

TReportLayout TReportLayout::For(int files)
{
    TReportLayout layout;
    const double width = Page.width() - 2 * Margin;
    double y = Margin - 10;
    layout.Heading = QRectF(Margin, y, width, TitleUnits * 1.5);
    y = layout.Heading.bottom() + Gap / 2;
    layout.Files = QRectF(Margin, y, width, files * LineUnits());
    y = layout.Files.bottom() + Gap;
    layout.Spectrum = QRectF(Margin, y, width, SpectrumHeight);
    y = layout.Spectrum.bottom() + Gap;
    if (files > 1) {
        const double half = (width - PitchGap) / 2;
        layout.Pitch[0] = QRectF(Margin, y, half, PitchHeight);
        layout.Pitch[1] = QRectF(Margin + half + PitchGap, y, half, PitchHeight);
    } else
        layout.Pitch[0] = QRectF(Margin, y, width, PitchHeight);
    y += PitchHeight + Gap;
    layout.Footer = QRectF(Margin, Page.height() - Margin + 10, width, LineUnits());
    layout.Measures = QRectF(Margin, y, width, layout.Footer.top() - Gap - y);
    return layout;
}
