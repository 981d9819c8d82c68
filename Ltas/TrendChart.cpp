#include "Ltas/TrendChart.h"

#include "Ltas/SpectrumPicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int FewTakes = 12;                // up to this many are named under their points
constexpr double CellHeight = 260;          // PNG pixels per chart
constexpr double HeaderCells = 0.15;        // of a chart's height, for the line on top
constexpr double TitleShare = 0.11;         // of a cell's height
constexpr double TickFontShare = 0.06;      // of a cell's height
constexpr int PdfResolution = 96;           // dots per inch: the PNG's pixels on paper
constexpr std::size_t FewestScaleLines = 3; // labelled values on each vertical scale
constexpr int MostScaleParts = 20;          // a range is cut in no more to find them
constexpr double PointRadius = 0.012;       // of a cell's height

const QColor& Ink = TSpectrumPicture::Text;
const QColor Grid(215, 215, 215);
const QColor Trace(20, 90, 170);

// The value range a chart shows: its values' own with a margin, and a
// width even when every value is the same.
std::pair<double, double> RangeOf(const TTrendSeries& series)
{
    double low = 0, high = 0;
    bool any = false;
    for (const std::optional<double>& value : series.Values)
        if (value) {
            low = any ? std::min(low, *value) : *value;
            high = any ? std::max(high, *value) : *value;
            any = true;
        }
    const double unit = std::pow(10.0, -series.Decimals);
    const double margin = std::max((high - low) * 0.08, 2 * unit);
    return {low - margin, high + margin};
}

// A step of 1, 2 or 5 times a power of ten.
double NiceStep(double rough)
{
    const double scale = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double step : {1.0, 2.0, 5.0})
        if (step * scale >= rough)
            return step * scale;
    return 10 * scale;
}

// The values of `range` that are whole multiples of `step`.
std::vector<double> MultiplesOf(double step, std::pair<double, double> range)
{
    std::vector<double> ticks;
    for (double tick = std::ceil(range.first / step) * step; tick <= range.second; tick += step)
        ticks.push_back(std::abs(tick) < step / 2 ? 0.0 : tick);
    return ticks;
}

// Round values for the vertical scale's lines: the widest step that puts
// at least FewestScaleLines of them on the range.
std::vector<double> ScaleTicks(std::pair<double, double> range)
{
    std::vector<double> ticks;
    for (int parts = 2; parts <= MostScaleParts && ticks.size() < FewestScaleLines; ++parts)
        ticks = MultiplesOf(NiceStep((range.second - range.first) / parts), range);
    return ticks;
}

// Decimals enough to tell the scale's lines apart.
int TickDecimals(const std::vector<double>& ticks)
{
    if (ticks.size() < 2)
        return 0;
    return std::max(0, int(-std::floor(std::log10(ticks[1] - ticks[0]) + 1e-9)));
}

// Value to pixel on one chart's vertical scale; the top is the high end.
double YOf(double value, std::pair<double, double> range, const QRectF& plot)
{
    return plot.bottom() - (value - range.first) / (range.second - range.first) * plot.height();
}

// Take number (0 ..) to pixel along the takes' axis.
double XOf(std::size_t take, std::size_t takes, const QRectF& plot)
{
    return takes > 1 ? plot.left() + double(take) / double(takes - 1) * plot.width() : plot.center().x();
}

// A step of 1, 2 or 5 times a power of ten that puts at most `most` ticks
// on `count` takes.
std::size_t TakeStep(std::size_t count, std::size_t most)
{
    for (std::size_t scale = 1;; scale *= 10)
        for (const std::size_t step : {scale, 2 * scale, 5 * scale})
            if (count / step < most)
                return step;
}

} // namespace

TTrendChart::TTrendChart(QStringList takes, std::vector<TTrendSeries> series)
    : FTakes(std::move(takes))
    , FSeries(std::move(series))
{
}

int TTrendChart::Columns() const
{
    return FSeries.size() > 2 ? 2 : 1;
}

int TTrendChart::Rows() const
{
    return std::max(1, int((FSeries.size() + std::size_t(Columns()) - 1) / std::size_t(Columns())));
}

void TTrendChart::Paint(QPainter& painter, const QRectF& page) const
{
    painter.fillRect(page, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const double header = page.height() * HeaderCells / (Rows() + HeaderCells);
    const QRectF grid(page.left(), page.top() + header, page.width(), page.height() - header);
    const double cellWidth = grid.width() / Columns(), cellHeight = grid.height() / Rows();
    painter.setPen(Ink);
    painter.setFont(TSpectrumPicture::FontOf(header * 0.5));
    const QString first = FTakes.isEmpty() ? QString() : QFileInfo(FTakes.front()).fileName();
    const QString last = FTakes.isEmpty() ? QString() : QFileInfo(FTakes.back()).fileName();
    painter.drawText(QRectF(page.left(), page.top(), page.width(), header), Qt::AlignCenter,
                     FTakes.size() == 1
                         ? QStringLiteral("1 take: %1").arg(first)
                         : QStringLiteral("%1 takes, from %2 to %3").arg(FTakes.size()).arg(first, last));
    for (std::size_t s = 0; s < FSeries.size(); ++s) {
        const int row = int(s) / Columns(), column = int(s) % Columns();
        PaintOne(painter,
                 QRectF(grid.left() + column * cellWidth, grid.top() + row * cellHeight, cellWidth, cellHeight),
                 FSeries[s]);
    }
}

void TTrendChart::PaintOne(QPainter& painter, const QRectF& cell, const TTrendSeries& series) const
{
    const double fontPixels = cell.height() * TickFontShare;
    const QFont tickFont = TSpectrumPicture::FontOf(fontPixels);
    const QFontMetricsF metrics(tickFont);
    const auto range = RangeOf(series);
    const std::vector<double> ticks = ScaleTicks(range);
    const int decimals = TickDecimals(ticks);
    // Room on the left for the widest scale label, below for the takes.
    double labelWidth = 0;
    for (const double value : ticks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::number(value, 'f', decimals)));
    const double title = cell.height() * TitleShare;
    const QRectF plot(cell.left() + labelWidth + 2 * metrics.averageCharWidth(), cell.top() + 1.6 * title,
                      cell.width() - labelWidth - 2 * metrics.averageCharWidth() - 4 * fontPixels,
                      cell.height() - 1.6 * title - 2.5 * metrics.height());
    painter.setPen(Ink);
    // The name smaller where it would not fit the chart's width.
    const QRectF nameBox(plot.left(), cell.top() + 0.3 * title, cell.right() - plot.left(), title);
    const double namePixels = title * 0.8;
    const double nameWidth = QFontMetricsF(TSpectrumPicture::FontOf(namePixels, true)).horizontalAdvance(series.Label);
    painter.setFont(
        TSpectrumPicture::FontOf(namePixels * std::min(1.0, nameBox.width() / std::max(1.0, nameWidth)), true));
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, series.Label);
    painter.setFont(tickFont);
    for (const double value : ticks) {
        const double y = YOf(value, range, plot);
        painter.setPen(QPen(Grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Ink);
        painter.drawText(QRectF(cell.left(), y - metrics.height() / 2, labelWidth + metrics.averageCharWidth(),
                                metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', decimals));
    }
    painter.setPen(QPen(Ink, 1));
    painter.drawRect(plot);
    PaintTakeAxis(painter, plot, fontPixels);
    // The takes in order, joined where neighbours both have a value.
    const std::size_t count = series.Values.size();
    const double radius = std::max(1.5, cell.height() * PointRadius);
    painter.setPen(QPen(Trace, std::max(1.0, radius / 2)));
    painter.setBrush(Trace);
    for (std::size_t take = 0; take < count; ++take) {
        if (!series.Values[take])
            continue;
        const QPointF point(XOf(take, count, plot), YOf(*series.Values[take], range, plot));
        if (take > 0 && series.Values[take - 1])
            painter.drawLine(QPointF(XOf(take - 1, count, plot), YOf(*series.Values[take - 1], range, plot)), point);
        if (count <= std::size_t(plot.width() / (4 * radius)))
            painter.drawEllipse(point, radius, radius);
    }
    painter.setBrush(Qt::NoBrush);
    if (std::none_of(series.Values.begin(), series.Values.end(), [](const auto& value) { return bool(value); }))
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("not measured in any take"));
}

void TTrendChart::PaintTakeAxis(QPainter& painter, const QRectF& plot, double fontPixels) const
{
    const std::size_t count = std::size_t(FTakes.size());
    const QFontMetricsF metrics(painter.font());
    const bool named = count <= std::size_t(FewTakes);
    const double slot = count > 1 ? plot.width() / double(count - 1) : plot.width();
    const std::size_t step = named ? 1 : TakeStep(count, std::size_t(plot.width() / (6 * fontPixels)) + 1);
    painter.setPen(Ink);
    // Numbered ticks at whole multiples of the step, and the first take.
    for (std::size_t take = 0; take < count; take = (take + 1) / step * step + step - 1) {
        const double x = XOf(take, count, plot);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + fontPixels / 3));
        // A name keeps its end, where the names of takes differ.
        const QString text = named
            ? metrics.elidedText(QFileInfo(FTakes[qsizetype(take)]).completeBaseName(), Qt::ElideLeft, slot * 0.95)
            : QString::number(take + 1);
        const double width = metrics.horizontalAdvance(text);
        const double left = std::clamp(x - width / 2, plot.left() - 2 * fontPixels,
                                       plot.right() + 2 * fontPixels - width);
        painter.drawText(QPointF(left, plot.bottom() + fontPixels / 3 + metrics.ascent()), text);
    }
    if (!named)
        painter.drawText(QRectF(plot.left(), plot.bottom() + metrics.height() * 1.2, plot.width(), metrics.height()),
                         Qt::AlignCenter, QStringLiteral("take"));
}

QByteArray TTrendChart::Png(int width) const
{
    QImage picture(width, int(std::lround(CellHeight * (Rows() + HeaderCells))), QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        Paint(painter, QRectF(picture.rect()));
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    return png;
}

QByteArray TTrendChart::Pdf() const
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         FSeries.size() > 4 ? QPageLayout::Portrait : QPageLayout::Landscape,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Voice measures over %1 takes").arg(FTakes.size()));
        writer.setCreator(QStringLiteral("vorlena-ltas"));
        // The painter's origin is the printable area's corner.
        const QSize area = writer.pageLayout().paintRectPixels(PdfResolution).size();
        QPainter painter(&writer);
        Paint(painter, QRectF(QPointF(0, 0), QSizeF(area)));
    }
    return pdf;
}
