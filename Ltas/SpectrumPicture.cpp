/*
 * Paints the decibel picture of up to two spectra: a grid with its labels, a legend and one curve
 * per trace, on any QPainter or into a new image. A TSpectrumLayout supplies the positions and the
 * text height that sizes fonts, pens and gaps, so the picture scales as a whole. Paint sets the
 * font before the helpers measure text with it, and sets the clip only after grid and legend are
 * done. Both curves are drawn against one reference, the largest amplitude among the traces, so
 * their levels can be compared.
 */
#include "Ltas/SpectrumPicture.h"

#include "Spectrum/SpectrumAnalysis.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

const QColor TSpectrumPicture::Background = QColor(255, 255, 255);
const QColor TSpectrumPicture::Grid = QColor(200, 200, 200);
const QColor TSpectrumPicture::Text = QColor(40, 40, 40);
// Indexed like the traces: the first is the recording, the second the template. The two entries
// are why the drawing loops stop at two traces.
const QColor TSpectrumPicture::TraceColours[2] = {QColor(25, 80, 170), QColor(220, 110, 0)};

namespace {

constexpr double SwatchLength = 2.0;                         // text heights: the line before a legend's words
// With text 20 pixels high the curve's pen is 2.6 pixels wide and the legend's swatch, at twice
// that, 5.2.
constexpr double TraceWidth = 0.13;                          // text heights: the traces' pen
constexpr double LevelCaptionGap = 1.5;                      // text heights between the legend and the level's caption
constexpr double BelowScale = -TSpectrumLayout::RangeDb - 5; // dB: where a level under the scale is drawn, clipped

QString LevelText(double decibels)
{
    // A minus sign, not a hyphen, as print sets it.
    return decibels < 0 ? QStringLiteral("\u2212%1 dB").arg(-decibels, 0, 'f', 0) : QStringLiteral("0 dB");
}

void PaintGrid(QPainter& painter, const TSpectrumLayout& layout)
{
    const QRectF plot = layout.Plot();
    const double text = layout.TextPixels();
    const QFontMetricsF metrics(painter.font());
    // Without antialiasing and on whole pixels each line stays sharp; smoothed at a fractional
    // position it would blur over two pixel rows. Smoothing is back on before the text.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(TSpectrumPicture::Grid, 0));
    for (double level : TSpectrumLayout::LevelLines()) {
        const double y = std::round(layout.Y(level));
        painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
    }
    for (double hertz : layout.FrequencyTicks()) {
        const double x = std::round(layout.X(hertz));
        painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(TSpectrumPicture::Text);
    for (double level : TSpectrumLayout::LevelLines()) {
        // Two text heights tall and centred on the level, so the label's middle meets its line; it
        // ends 0.4 text heights short of the plot.
        const QRectF box(0, layout.Y(level) - text, plot.left() - 0.4 * text, 2 * text);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, LevelText(level));
    }
    for (double hertz : layout.FrequencyTicks()) {
        const QRectF box(layout.X(hertz) - 3 * text, plot.bottom() + 0.25 * text, 6 * text, metrics.height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::number(hertz, 'f', 0));
    }
    const QRectF title(plot.left(), plot.bottom() + 0.25 * text + metrics.height(), plot.width(), metrics.height());
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("frequency (Hz)"));
}

void PaintLegend(QPainter& painter, const TSpectrumLayout& layout, const std::vector<TSpectrumTrace>& traces)
{
    const QRectF plot = layout.Plot();
    const double text = layout.TextPixels();
    const QFontMetricsF metrics(painter.font());
    const QString caption = QStringLiteral("0 dB: the loudest band");
    const double captionWidth = metrics.horizontalAdvance(caption);
    const double top = 0.6 * text;
    painter.setPen(TSpectrumPicture::Text);
    painter.drawText(QRectF(plot.right() - captionWidth, top, captionWidth, layout.LineSpacing()),
                     Qt::AlignRight | Qt::AlignVCenter, caption);
    const double wordsLeft = plot.left() + (SwatchLength + 0.5) * text;
    // What is left between the swatch and the caption at the right edge. It can fall below zero in
    // a narrow picture, hence the std::max where the box is made.
    const double wordsWidth = plot.right() - captionWidth - LevelCaptionGap * text - wordsLeft;
    for (std::size_t i = 0; i < traces.size() && i < 2; ++i) {
        const double y = top + double(i) * layout.LineSpacing();
        const double middle = y + layout.LineSpacing() / 2;
        painter.setPen(QPen(TSpectrumPicture::TraceColours[i], std::max(1.5, 2 * TraceWidth * text)));
        painter.drawLine(QLineF(plot.left(), middle, plot.left() + SwatchLength * text, middle));
        // The end of a name tells takes apart; its start is often a shared folder or prefix.
        const QString suffix = TSpectrumPicture::LegendSuffix(traces[i]);
        // Only the name is shortened: the suffix's width is set aside first, so the seconds of
        // voice stay readable beside a long path.
        const QString name = metrics.elidedText(traces[i].Name, Qt::ElideLeft,
                                                wordsWidth - metrics.horizontalAdvance(suffix));
        painter.setPen(TSpectrumPicture::Text);
        painter.drawText(QRectF(wordsLeft, y, std::max(0.0, wordsWidth), layout.LineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, name + suffix);
    }
}

void PaintTrace(QPainter& painter, const TSpectrumLayout& layout, const TSpectrumTrace& trace, double loudest,
                const QColor& colour)
{
    // Points from 0 Hz up to and including TopHz: if TopHz is 100 steps, 101 points. The 1e-9
    // keeps a quotient that rounds to just under 100 from losing the last one.
    const std::size_t shown = std::size_t(std::floor(layout.TopHz() / SpectrumAnalysis::HertzPerPoint + 1e-9)) + 1;
    const std::size_t points = std::min({trace.Amplitude.size(), trace.BandPoints, shown});
    // One point makes no line, and a loudest of 0, as with silent traces, cannot be divided by.
    if (points < 2 || loudest <= 0)
        return;
    QPainterPath path;
    for (std::size_t k = 0; k < points; ++k) {
        // Half the loudest amplitude gives 20 * log10(0.5), about -6 dB. Zero has no logarithm and
        // goes straight to BelowScale, -65 dB, which lies under the plot, where Paint's clip hides
        // it.
        const double value = trace.Amplitude[k];
        // Below the scale the trace leaves the plot rather than hiding its bottom line.
        const double decibels = std::max(BelowScale, value > 0 ? 20 * std::log10(value / loudest) : BelowScale);
        const QPointF point(layout.X(double(k) * SpectrumAnalysis::HertzPerPoint), layout.Y(decibels));
        if (k == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    QPen pen(colour, std::max(1.0, TraceWidth * layout.TextPixels()));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // drawPath also fills with the current brush, so one left set by the caller would colour the
    // area under the curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace

QFont TSpectrumPicture::FontOf(double pixels, bool bold)
{
    QFont font;
    // Sized in pixels, not points, so the text matches the layout whatever the device's
    // resolution. Qt needs a size above 0.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString TSpectrumPicture::LegendSuffix(const TSpectrumTrace& trace)
{
    QString text = QStringLiteral(": %1 s of voice").arg(trace.VoiceSeconds, 0, 'f', 1);
    // Points from BandPoints on carry no level. The last that does has index BandPoints - 1, as
    // point 0 is 0 Hz: 101 points reach 100 steps.
    if (trace.BandPoints > 0 && trace.BandPoints < trace.Amplitude.size())
        text += QStringLiteral(", no level above %1 Hz")
                    .arg(double(trace.BandPoints - 1) * SpectrumAnalysis::HertzPerPoint, 0, 'f', 0);
    return text;
}

TSpectrumLayout TSpectrumPicture::LayoutFor(QSizeF size, const std::vector<TSpectrumTrace>& traces, double shownTopHz)
{
    // The cap must match the one in PaintLegend, or the plot would leave room for lines never
    // written.
    return TSpectrumLayout(size, int(std::min<std::size_t>(traces.size(), 2)), shownTopHz);
}

// Looks at every trace and its whole band, including points above the shown top frequency, so 0 dB
// may belong to a peak outside the picture. Returns 0 when there are no traces or all are silent;
// PaintTrace then draws nothing.
double TSpectrumPicture::LoudestAmplitude(const std::vector<TSpectrumTrace>& traces)
{
    double loudest = 0;
    for (const TSpectrumTrace& trace : traces)
        for (std::size_t k = 0; k < std::min(trace.Amplitude.size(), trace.BandPoints); ++k)
            loudest = std::max(loudest, trace.Amplitude[k]);
    return loudest;
}

void TSpectrumPicture::Paint(QPainter& painter, const TSpectrumLayout& layout,
                             const std::vector<TSpectrumTrace>& traces)
{
    // Font, pen, clip and render hints are all changed below; restore hands the painter back as
    // the caller had it.
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), layout.Size()), Background);
    painter.setFont(TSpectrumPicture::FontOf(layout.TextPixels()));
    PaintGrid(painter, layout);
    PaintLegend(painter, layout, traces);
    // The loudest peak's pen may rise above the plot; nothing goes below it.
    painter.setClipRect(layout.Plot().adjusted(0, -layout.TextPixels(), 0, 0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double loudest = LoudestAmplitude(traces);
    // The template under the recording, so the recording stays whole.
    for (std::size_t i = std::min<std::size_t>(traces.size(), 2); i-- > 0;)
        PaintTrace(painter, layout, traces[i], loudest, TraceColours[i]);
    painter.restore();
}

// LayoutFor with the same size, traces and top frequency gives the mapping used here, so a caller
// can find a frequency or level in the finished image.
QImage TSpectrumPicture::Draw(const std::vector<TSpectrumTrace>& traces, double shownTopHz, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Background);
    QPainter painter(&picture);
    Paint(painter, LayoutFor(QSizeF(size), traces, shownTopHz), traces);
    return picture;
}
