/*
 * Draws one recording's pitch contour with QPainter, sizing margins and labels in text heights so
 * that the panel scales with its text. Paint asks LayoutFor for the plot rectangle and the mapping
 * from seconds and Hz to pixels, then works from back to front: heading, note lines, axes,
 * percentile band, median and contour. A band or median the measures lack is left out, while the
 * panel's Contour and Measures pointers must both be set.
 */
#include "Ltas/PitchChart.h"

#include "Ltas/SpectrumPicture.h"
#include "VoiceAnalysis/PitchContour.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double NoteLabelWidth = 2.6; // text heights, left of the plot
constexpr double HeadingHeight = 1.6;  // text heights, above the plot
constexpr double BelowPlot = 3.0;      // text heights: time labels and the axis title
constexpr int BandAlpha = 45;          // of 255: the percentile band's shade
constexpr int MostTimeTicks = 6;

const QColor OctaveLine(170, 170, 170);
const QColor NoteLine(225, 225, 225);

} // namespace

TPitchLayout TPitchChart::LayoutFor(QRectF area, std::pair<int, int> notes, const TPitchContour& contour,
                                    double textPixels)
{
    // With text 10 pixels high the plot starts 26 pixels from the area's left and 16 from its top,
    // and stops 5 short of the right edge and 30 above the bottom.
    const QRectF plot = area.adjusted(NoteLabelWidth * textPixels, HeadingHeight * textPixels, -0.5 * textPixels,
                                      -BelowPlot * textPixels);
    const auto [first, last] = TPitchLayout::SecondsOf(contour);
    return TPitchLayout(plot, notes.first, notes.second, first, last);
}

QString TPitchChart::HeadingOf(const TPanel& panel)
{
    const auto& values = panel.Measures->Values;
    const auto& median = values[TVoiceMeasures::PitchMedian];
    // Without a median the heading stops here, even if percentiles are present.
    if (!median)
        return QStringLiteral("%1: no voice found").arg(panel.Name);
    QString heading =
        QStringLiteral("%1: median %2 (%3 Hz)").arg(panel.Name, NoteName(*median)).arg(*median, 0, 'f', 0);
    const auto& low = values[TVoiceMeasures::PitchLow];
    const auto& high = values[TVoiceMeasures::PitchHigh];
    if (low && high)
        heading += QStringLiteral(", 5th-95th percentile %1-%2 Hz").arg(*low, 0, 'f', 0).arg(*high, 0, 'f', 0);
    return heading;
}

void TPitchChart::Paint(QPainter& painter, QRectF area, std::pair<int, int> notes, const TPanel& panel,
                        double textPixels)
{
    const TPitchContour& contour = *panel.Contour;
    const TPitchLayout layout = LayoutFor(area, notes, contour, textPixels);
    const QRectF plot = layout.Plot();
    painter.save();
    painter.setFont(TSpectrumPicture::FontOf(textPixels));
    painter.setPen(TSpectrumPicture::Text);
    // Too wide a heading loses its start, so the figures at its end stay readable.
    painter.drawText(QRectF(area.left(), area.top(), area.width(), HeadingHeight * textPixels),
                     Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(HeadingOf(panel), Qt::ElideLeft, int(area.width())));
    for (const TPitchLayout::TMark& mark : layout.Marks()) {
        const double y = layout.Y(mark.Hertz);
        // A pen of width 0 draws one pixel wide whatever the painter's scale.
        painter.setPen(QPen(mark.Octave ? OctaveLine : NoteLine, 0));
        painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
        // Marks that are neither an octave nor have a name starting with A get a line without a
        // label.
        if (mark.Octave || mark.Name.startsWith(QLatin1Char('A'))) {
            painter.setPen(mark.Octave ? TSpectrumPicture::Text : OctaveLine);
            painter.drawText(QRectF(area.left(), y - textPixels, plot.left() - area.left() - 0.3 * textPixels,
                                    2 * textPixels),
                             Qt::AlignRight | Qt::AlignVCenter, mark.Name);
        }
    }
    painter.setPen(QPen(OctaveLine, 0));
    painter.drawRect(plot);
    painter.setPen(TSpectrumPicture::Text);
    for (double seconds : layout.TimeTicks(MostTimeTicks)) {
        const double x = layout.X(seconds);
        painter.drawLine(QLineF(x, plot.bottom(), x, plot.bottom() + 0.3 * textPixels));
        // Below the lowest note's label, which stands half under the plot.
        painter.drawText(QRectF(x - 3 * textPixels, plot.bottom() + 0.6 * textPixels, 6 * textPixels, 1.2 * textPixels),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(seconds, 'g', 4));
    }
    // The title spans 1.75 to 2.95 text heights below the plot, just within the 3.0 that BelowPlot
    // reserves.
    painter.drawText(QRectF(plot.left(), plot.bottom() + 1.75 * textPixels, plot.width(), 1.2 * textPixels),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("time (s)"));

    // Clipping starts only now because the labels above lie outside the plot; from here on, pitch
    // beyond the scale is cut at the frame.
    painter.setClipRect(plot);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto& values = panel.Measures->Values;
    if (values[TVoiceMeasures::PitchLow] && values[TVoiceMeasures::PitchHigh]) {
        QColor shade = panel.Colour;
        shade.setAlpha(BandAlpha);
        // Pixel rows count downwards, so the higher pitch gives the top edge and bottom - top
        // comes out positive.
        const double top = layout.Y(*values[TVoiceMeasures::PitchHigh]);
        const double bottom = layout.Y(*values[TVoiceMeasures::PitchLow]);
        painter.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top), shade);
    }
    if (values[TVoiceMeasures::PitchMedian]) {
        const double y = layout.Y(*values[TVoiceMeasures::PitchMedian]);
        painter.setPen(QPen(panel.Colour, 0.12 * textPixels, Qt::DashLine));
        painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
    }
    // The voiced stretches, each a line of its own.
    QPainterPath path;
    // Tells whether the frame before was voiced: pitches 0, 200, 210, 0, 190 make two separate
    // strokes, one through 200 and 210 and one at 190, with no line across the gap.
    bool inside = false;
    for (std::size_t frame = 0; frame < contour.Hertz.size(); ++frame) {
        const double hertz = contour.Hertz[frame];
        if (hertz <= 0) {
            inside = false;
            continue;
        }
        const QPointF point(layout.X(contour.SecondsOf(frame)), layout.Y(hertz));
        if (inside)
            path.lineTo(point);
        else {
            path.moveTo(point);
            path.lineTo(point + QPointF(0.01, 0)); // a lone voiced frame still shows
        }
        inside = true;
    }
    QPen pen(panel.Colour, 0.16 * textPixels);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(path);
    painter.restore();
}
