/*
 * Draws the report as one page in the units of TReportLayout::Page, and turns that page into PDF
 * or PNG bytes by scaling the same Paint to the device. Paint asks TReportLayout for the areas and
 * fills them from top to bottom, leaving the spectrum and the pitch curves to their own painters.
 * At most two recordings are drawn, the first as the recording and the second as the template, in
 * the same trace colours throughout. Names and analyses are matched by index, so both lists need
 * the same order and length.
 */
#include "Ltas/LtasReport.h"

#include "Ltas/MeasuresText.h"
#include "Ltas/PitchChart.h"
#include "Ltas/ReportLayout.h"
#include "Ltas/SpectrumPicture.h"
#include "Spectrum/SpectrumAnalysis.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

constexpr double LabelColumn = 0.40; // of the table's width
constexpr double InchesPerMetre = 39.37;

const QColor MeaningColour(105, 105, 105);
const QColor RuleColour(190, 190, 190);

// A part's heading; returns the area below it.
QRectF Section(QPainter& painter, const QRectF& area, const QString& heading)
{
    // Font and pen stay changed on return, so whoever draws below the heading sets its own.
    painter.setFont(TSpectrumPicture::FontOf(TReportLayout::TextUnits, true));
    painter.setPen(TSpectrumPicture::Text);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, heading);
    return area.adjusted(0, TReportLayout::HeadingUnits(), 0, 0);
}

// A table cell's text, a dash where there is no value.
QString OrDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("\u2013") : text;
}

} // namespace

// The names are copied but the analyses are held by reference: the caller must keep that vector
// alive and unchanged for as long as the report is used.
TLtasReport::TLtasReport(const QStringList& names, const std::vector<TRecordingAnalysis>& analyses,
                         std::size_t shownPoints)
    : FNames(names)
    , FAnalyses(analyses)
    , FShownPoints(shownPoints)
{
}

void TLtasReport::paintHeading(QPainter& painter, const QRectF& area) const
{
    painter.setFont(TSpectrumPicture::FontOf(TReportLayout::TitleUnits, true));
    painter.setPen(TSpectrumPicture::Text);
    // Needs at least one name. A title that is too wide is cut at its left, which keeps the end of
    // the file name readable.
    const QString title = QStringLiteral("Voice report: %1").arg(FNames[0]);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(title, Qt::ElideLeft, area.width()));
}

void TLtasReport::paintFiles(QPainter& painter, const QRectF& area) const
{
    painter.setFont(TSpectrumPicture::FontOf(TReportLayout::TextUnits));
    const QFontMetricsF metrics(painter.font());
    const double swatch = 2 * TReportLayout::TextUnits;
    // The limit of two matches the recording and template wording below and keeps the index into
    // TraceColours at 0 or 1.
    for (int i = 0; i < FNames.size() && i < 2; ++i) {
        const TRecordingAnalysis& analysis = FAnalyses[std::size_t(i)];
        const QRectF line(area.left(), area.top() + i * TReportLayout::LineUnits(), area.width(),
                          TReportLayout::LineUnits());
        // The short stroke in the trace's colour makes this line the key to the curves further
        // down the page.
        painter.setPen(QPen(TSpectrumPicture::TraceColours[i], 3));
        painter.drawLine(QLineF(line.left(), line.center().y(), line.left() + swatch, line.center().y()));
        const QString facts = QStringLiteral("%1: %2 s long, %3 s of voice; pitch looked for from %4 to %5 Hz")
                                  .arg(i == 0 ? QStringLiteral("recording") : QStringLiteral("template"))
                                  .arg(analysis.Seconds, 0, 'f', 1)
                                  .arg(analysis.Pitch.VoicedSeconds(), 0, 'f', 1)
                                  .arg(analysis.Pitch.FloorHz, 0, 'f', 0)
                                  .arg(analysis.Pitch.CeilingHz, 0, 'f', 0);
        const double textLeft = line.left() + swatch + 0.5 * TReportLayout::TextUnits;
        // The facts are measured first and the name gets what is left, so a long path is shortened
        // and the numbers stay whole. The 10 units leave room for the brackets around the facts.
        const QString name = metrics.elidedText(FNames[i], Qt::ElideLeft,
                                                line.right() - textLeft - metrics.horizontalAdvance(facts) - 10);
        painter.setPen(TSpectrumPicture::Text);
        painter.drawText(QRectF(textLeft, line.top(), line.right() - textLeft, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 (%2)").arg(name, facts));
    }
}

// Draws the table row by row with y as the running top edge. One recording has a single value
// column; two have three, the last for the difference. On an area 1000 wide the labels take 400,
// and the columns 600 or 200 each.
void TLtasReport::paintMeasures(QPainter& painter, const QRectF& area) const
{
    const bool compared = FAnalyses.size() > 1;
    const int columns = compared ? 3 : 1;
    const double labelWidth = LabelColumn * area.width();
    const double columnWidth = (area.width() - labelWidth) / columns;
    const double line = TReportLayout::LineUnits();
    const double meaningLine = line * TReportLayout::SmallShare;
    const QFont body = TSpectrumPicture::FontOf(TReportLayout::TextUnits);
    const QFont bold = TSpectrumPicture::FontOf(TReportLayout::TextUnits, true);
    const QFont meaning = TSpectrumPicture::FontOf(TReportLayout::TextUnits * TReportLayout::SmallShare);
    // Draws with whatever font and pen are set at the time, and measures with that same font, so
    // the caller sets them first. The 6 units keep right-aligned text off the next column.
    const auto cell = [&](int column, double y, const QString& text) {
        const QRectF box(area.left() + labelWidth + column * columnWidth, y, columnWidth - 6, line);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QFontMetricsF(painter.font()).elidedText(text, Qt::ElideLeft, box.width()));
    };
    double y = area.top();
    painter.setFont(bold);
    painter.setPen(TSpectrumPicture::Text);
    painter.drawText(QRectF(area.left(), y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("measure"));
    // Columns 0 and 1 are headed by the file names; column 2 exists when two recordings are
    // compared and falls through to the last text.
    for (int i = 0; i < columns; ++i)
        cell(i, y, i < FNames.size() && i < 2 ? FNames[i] : QStringLiteral("difference"));
    y += line;
    painter.setPen(QPen(RuleColour, 1));
    painter.drawLine(QLineF(area.left(), y, area.right(), y));
    for (int index = 0; index < TVoiceMeasures::Count; ++index) {
        const TVoiceMeasures::TInfo& info = TVoiceMeasures::Info[std::size_t(index)];
        painter.setFont(body);
        painter.setPen(TSpectrumPicture::Text);
        painter.drawText(QRectF(area.left(), y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(info.Label));
        // An analysis without measures leaves its cell blank, while a measure that has no value in
        // it shows a dash.
        for (std::size_t i = 0; i < FAnalyses.size() && i < 2; ++i)
            cell(int(i), y, FAnalyses[i].Measures ? OrDash(FAnalyses[i].Measures->Text(index)) : QString());
        // Both sets are needed for a difference; otherwise the third column stays empty.
        if (compared && FAnalyses[0].Measures && FAnalyses[1].Measures)
            cell(2, y, OrDash(MeasureDifference(*FAnalyses[0].Measures, *FAnalyses[1].Measures, index)));
        y += line;
        painter.setFont(meaning);
        painter.setPen(MeaningColour);
        // Indented under its label and lifted by 0.15 of a line, so the two read as one entry.
        painter.drawText(QRectF(area.left() + TReportLayout::TextUnits, y - 0.15 * line, area.width(), meaningLine),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(info.Meaning));
        // y has already moved by one line, so taking that line off again makes the whole row
        // exactly RowUnits high.
        y += TReportLayout::RowUnits() - line;
        painter.setPen(QPen(RuleColour, 0.5));
        painter.drawLine(QLineF(area.left(), y, area.right(), y));
        // Stops when the label and the meaning of another row would no longer fit, so the table
        // can't run over what lies below its area.
        if (y + line + meaningLine > area.bottom())
            break;
    }
}

// The painter must already be scaled so that one unit is one page unit, as Pdf and Png do. The
// background goes first, since it covers the whole page.
void TLtasReport::Paint(QPainter& painter) const
{
    const TReportLayout layout = TReportLayout::For(int(std::min<std::size_t>(FAnalyses.size(), 2)),
                                                    TVoiceMeasures::Count);
    painter.fillRect(QRectF(QPointF(0, 0), TReportLayout::Page), TSpectrumPicture::Background);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintHeading(painter, layout.Heading);
    paintFiles(painter, layout.Files);

    std::vector<TSpectrumTrace> traces;
    // A trace ends where its recording's own band ends if that comes before the points shown. The
    // axis below still spans FShownPoints, so two recordings of different bandwidth share one
    // scale.
    for (std::size_t i = 0; i < FAnalyses.size() && i < 2; ++i)
        traces.push_back({FNames[int(i)], FAnalyses[i].Mean, std::min(FShownPoints, FAnalyses[i].BandPoints),
                          FAnalyses[i].Pitch.VoicedSeconds()});
    const QRectF spectrum = Section(painter, layout.Spectrum, QStringLiteral("Long-term average spectrum"));
    // The picture is laid out from its own origin, so that origin is moved to the section's
    // corner. Without the restore, the pitch, the table and the footer would be shifted as well.
    painter.save();
    painter.translate(spectrum.topLeft());
    TSpectrumPicture::Paint(painter,
                            TSpectrumPicture::LayoutFor(spectrum.size(), traces,
                                                        double(FShownPoints) * SpectrumAnalysis::HertzPerPoint),
                            traces);
    painter.restore();

    std::vector<const TPitchContour*> contours;
    for (const TRecordingAnalysis& analysis : FAnalyses)
        contours.push_back(&analysis.Pitch);
    // One range of notes from all the contours, so that the same height means the same note in
    // both panels.
    const auto notes = TPitchLayout::NoteRangeFor(contours);
    // One heading spans both panels, or the first alone when the second is null. Its height is
    // then taken off the top of each panel, so they stay level.
    const QRectF pitchHeading = layout.Pitch[0].united(layout.Pitch[1].isNull() ? layout.Pitch[0] : layout.Pitch[1]);
    const double headingHeight = Section(painter, pitchHeading, QStringLiteral("Pitch over time")).top()
        - pitchHeading.top();
    for (std::size_t i = 0; i < FAnalyses.size() && i < 2; ++i) {
        // Holds pointers into FAnalyses, not copies; Measures is null where the analysis has none,
        // and that panel is then skipped.
        const TPitchChart::TPanel panel{FNames[int(i)], &FAnalyses[i].Pitch,
                                        FAnalyses[i].Measures ? &*FAnalyses[i].Measures : nullptr,
                                        TSpectrumPicture::TraceColours[i]};
        if (panel.Measures)
            TPitchChart::Paint(painter, layout.Pitch[i].adjusted(0, headingHeight, 0, 0), notes, panel,
                               TReportLayout::TextUnits * TReportLayout::SmallShare);
    }

    paintMeasures(painter, Section(painter, layout.Measures, QStringLiteral("Measures")));
    painter.setFont(TSpectrumPicture::FontOf(TReportLayout::TextUnits * TReportLayout::SmallShare));
    painter.setPen(MeaningColour);
    painter.drawText(layout.Footer, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("vorlena-ltas " VORLENA_VERSION
                                    ": spectrum from Hann windows of 128 ms every 64 ms, power averaged; "
                                    "pitch by autocorrelation"));
}

QByteArray TLtasReport::Pdf() const
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the writer's width is that of the whole sheet, so the scale below maps the
    // page's width onto the paper's.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("Voice report: %1").arg(FNames.join(QStringLiteral(", "))));
    writer.setCreator(QStringLiteral("vorlena-ltas " VORLENA_VERSION));
    QPainter painter(&writer);
    // One factor serves both directions, so the page keeps its proportions and Page must have
    // those of A4.
    const double scale = double(writer.width()) / TReportLayout::Page.width();
    painter.scale(scale, scale);
    Paint(painter);
    // Ending the painter makes the writer finish the document. The bytes in pdf are complete only
    // after this, so it must come before the return.
    painter.end();
    return pdf;
}

QImage TLtasReport::Png() const
{
    // A4 is 210 mm wide, or 8.27 inches; at 200 dots per inch that makes an image 1654 pixels
    // wide, whatever the page units are.
    const double scale = PngDotsPerInch * (210.0 / 25.4) / TReportLayout::Page.width();
    QImage page(QSize(int(std::lround(TReportLayout::Page.width() * scale)),
                      int(std::lround(TReportLayout::Page.height() * scale))),
                QImage::Format_RGB32);
    // 200 dots per inch is 7874 per metre, and 1654 pixels at that density print 0.21 m wide, the
    // width of A4.
    page.setDotsPerMeterX(int(std::lround(PngDotsPerInch * InchesPerMetre)));
    page.setDotsPerMeterY(page.dotsPerMeterX());
    // A new QImage holds undefined pixels, and the scaled page can end a fraction short of a side
    // that was rounded up, here 1653.54 to 1654.
    page.fill(TSpectrumPicture::Background);
    QPainter painter(&page);
    painter.scale(scale, scale);
    Paint(painter);
    return page;
}
