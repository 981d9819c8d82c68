#pragma once

#include <QByteArray>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One measure over the takes in their order; empty where unmeasured.
struct TTrendSeries
{
    QString Label; // with its unit
    int Decimals = 0;
    std::vector<std::optional<double>> Values; // one per take
};

// Small charts of measures over takes, one per measure, in a grid on one
// page: for a teacher to see a student's weeks at a glance. Each chart has
// its measure's name, a vertical scale in the measure's own units fitted to
// its values, and the takes from left to right in their order: named under
// their points when few, numbered when many, with a line naming the first
// and the last take on top of the page. Window thread (fonts need the
// application object).
class TTrendChart
{
public:
    TTrendChart(QStringList takes, std::vector<TTrendSeries> series);

    // Everything on `page`, in `painter`'s units.
    void Paint(QPainter& painter, const QRectF& page) const;
    // The page as a PNG picture of the width given and a height to suit;
    // as a one-page A4 PDF document.
    QByteArray Png(int width) const;
    QByteArray Pdf() const;

    static constexpr int DefaultWidth = 1200; // pixels, two charts side by side

private:
    int Columns() const;
    int Rows() const;
    void PaintOne(QPainter& painter, const QRectF& cell, const TTrendSeries& series) const;
    void PaintTakeAxis(QPainter& painter, const QRectF& plot, double fontPixels) const;

    QStringList FTakes;
    std::vector<TTrendSeries> FSeries;
};
