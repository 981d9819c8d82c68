#pragma once

#include "Ltas/RecordingAnalysis.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <vector>

class QPainter;

// The one page a teacher hands a student: the files with their lengths,
// seconds of voice and the pitch range searched, the spectrum in dB, the
// pitch over time on a scale of notes (the template's beside it), and the
// measures of both with their difference and a line on what each means. It
// reads everything from the recordings' analyses (their Measures and Pitch
// filled). Window thread (fonts).
class TLtasReport
{
public:
    static constexpr int PngDotsPerInch = 200; // the PNG's resolution: prints sharp, reads on a screen

    // names: the files', recording first; analyses alike, their Mean holding
    // the points shown (shownPoints).
    TLtasReport(const QStringList& names, const std::vector<TRecordingAnalysis>& analyses, std::size_t shownPoints);

    // Paints the page in page units (TReportLayout::Page).
    void Paint(QPainter& painter) const;
    QByteArray Pdf() const;
    QImage Png() const;

private:
    void paintHeading(QPainter& painter, const QRectF& area) const;
    void paintFiles(QPainter& painter, const QRectF& area) const;
    void paintMeasures(QPainter& painter, const QRectF& area) const;

    QStringList FNames;
    const std::vector<TRecordingAnalysis>& FAnalyses;
    std::size_t FShownPoints;
};
