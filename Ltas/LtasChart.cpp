/*
 * Draws one or two spectra on an off-screen TWykres and paints a legend over a copy of its
 * picture. DrawLtasChart sets up the chart, hands it the amplitudes and redraws; only then does
 * DrawLegend run, as it places its box by the chart's margins and plot size. At least one trace is
 * needed, since the first sets the number of points.
 */
#include "Ltas/LtasChart.h"

#include "Spectrum/SpectrumAnalysis.h"
#include "Wykres/SpectrumChartLook.h"
#include "Wykres/Wykres.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int LegendPixelSize = 10; // font height, pixels
constexpr int LegendPadding = 3;    // pixels around the text

// The legend's lines in the top right corner of the chart's plot area, on
// black so a trace under them cannot hide them; nothing where they would
// not fit.
void DrawLegend(QImage& picture, const TWykres& chart, const std::vector<TSpectrumTrace>& traces)
{
    QFont font = chart.font();
    font.setPixelSize(LegendPixelSize);
    const QFontMetrics metrics(font);
    // Half the plot less the padding: a plot 400 wide leaves 400 / 2 - 2 * 3 = 194 for text.
    const int textWidth = chart.PlotWidth / 2 - 2 * LegendPadding;
    QStringList lines;
    int width = 0;
    for (const TSpectrumTrace& trace : traces) {
        const QString suffix = TSpectrumPicture::LegendSuffix(trace);
        // Only the name is shortened, from its left end; the suffix keeps its full width.
        const QString name = metrics.elidedText(trace.Name, Qt::ElideLeft,
                                                textWidth - metrics.horizontalAdvance(suffix));
        lines.append(name + suffix);
        width = std::max(width, metrics.horizontalAdvance(lines.back()));
    }
    const int height = int(lines.size()) * metrics.height();
    // A suffix too wide by itself still ends up here.
    if (width > textWidth || height + 2 * LegendPadding > chart.PlotHeight / 2)
        return;
    const QRect box(chart.LeftMargin + chart.PlotWidth - width - 2 * LegendPadding, chart.TopMargin + 1,
                    width + 2 * LegendPadding, height + 2 * LegendPadding);
    QPainter painter(&picture);
    painter.fillRect(box, Qt::black);
    painter.setFont(font);
    const QColor colours[] = {chart.Wykr1Color, chart.Wykr2Color};
    for (int i = 0; i < lines.size() && i < 2; ++i) {
        painter.setPen(colours[i]);
        // drawText takes the baseline, hence the ascent.
        painter.drawText(box.left() + LegendPadding,
                         box.top() + LegendPadding + i * metrics.height() + metrics.ascent(), lines[i]);
    }
}

} // namespace

QImage DrawLtasChart(const std::vector<TSpectrumTrace>& traces, QSize size)
{
    TWykres chart;
    chart.resize(size);
    chart.SetIntegerX(true);
    chart.SetNumPoints(static_cast<int>(traces[0].Amplitude.size()));
    StyleSpectrumChart(chart, SpectrumAnalysis::HertzPerPoint);
    chart.Wykr1Y = traces[0].Amplitude;
    if (traces.size() > 1)
        chart.Wykr2Y = traces[1].Amplitude;
    else
        chart.SetWykr2Visible(false);
    chart.Redraw();
    // A deep copy, which outlives the local chart and can be painted on.
    QImage picture = chart.Picture().copy();
    DrawLegend(picture, chart, traces);
    return picture;
}
