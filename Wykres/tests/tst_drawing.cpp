/*
 * Checks the chart by redrawing it and then reading pixels, margins and layout back. The usual
 * test takes a ProgramChart, changes a few settings, calls Redraw and compares. Expected positions
 * come from the margins the redraw left and from measured text, so they follow the font in use.
 * Two tests share one table of setting changes: one checks that the table is complete, the other
 * redraws after each change and compares with a chart that has nothing kept.
 */
#include "Wykres/Wykres.h"

#include "base/Nearest.h"
#include "canvas/AxisMap.h"

#include <QApplication>
#include <QLocale>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb Gray = qRgb(128, 128, 128);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Silver = qRgb(192, 192, 192);

// The chart as the program sets it up: 693 x 126, no Y scale, X labels in
// hertz, the template's element 1 at 1.0 and the live trace pinned to
// 0 .. 10000.
struct ProgramChart
{
    TWykres chart;
    explicit ProgramChart(int numPoints = 256)
    {
        chart.resize(693, 126);
        chart.SetIntegerX(true);
        // Sizes the arrays of both traces, which the write to Wykr2Y[1] below needs; numPoints
        // must therefore be at least 2.
        chart.SetNumPoints(numPoints);
        chart.AxeYVisible = false;
        chart.Wykr1Color = QColor(Yellow);
        chart.Wykr2Color = QColor(Silver);
        chart.StepX = 4000.0 / numPoints;
        chart.UnitX = QStringLiteral("[Hz]");
        // Element 1 is the only template value that is not zero, so the silver trace is one spike
        // at the left edge and flat from there.
        chart.Wykr2Y[1] = 1.0;
        chart.FixedMaxY = 10000.0;
        chart.FixedY = true;
    }
    // Both Y labels and the selection read-out drawn, and a peak in each
    // trace, so that every input shows.
    void showEveryInput()
    {
        chart.AxeYVisible = true;
        chart.SelectionMode = true;
        chart.Wykr1Y[40] = 3000;
        chart.Wykr2Y[60] = 2000;
    }
    // Ranges from the visible traces, then both traces hidden: only the axes
    // are drawn, on those ranges.
    void hideTracesAfterRanges()
    {
        // Computed while the traces still count as visible: once hidden, a trace keeps its last
        // ranges, and without this call those would be the initial zeros.
        chart.ComputeRanges();
        chart.SetWykr1Visible(false);
        chart.SetWykr2Visible(false);
    }
    const QImage& picture() { return chart.Picture(); }
    QRgb at(int x, int y) { return picture().pixel(x, y); }
    // Right edge of the plot area by the margins of the last Redraw, the same column as LeftMargin
    // + PlotWidth; before a Redraw the margins are zero.
    int right() const { return chart.width() - chart.RightMargin; }
    int bottom() const { return chart.height() - chart.BottomMargin; }
    TAxesLayout layout() { return chart.LayoutAxes(chart.Canvas()); }
    // Whether any pixel of the rectangle satisfies `test`.
    bool any(const QRect& area, const std::function<bool(QRgb)>& test)
    {
        // Clipped to the picture, so callers may pass a rectangle that runs past its edges; one
        // wholly outside gives false.
        const QRect inside = area & picture().rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (test(at(x, y)))
                    return true;
        return false;
    }
    bool anyColor(const QRect& area, QRgb color)
    {
        return any(area, [color](QRgb p) { return p == color; });
    }
    // A row carries a dotted line from the plot area's left edge: one pixel
    // painted, two skipped. Looked at away from the template's first spike.
    bool dottedRow(int y)
    {
        // 150 is a multiple of 3, the period of the dots, so a dot counted from the left edge
        // falls on x: columns 0, 3 and 6 from here are painted, 1 and 2 skipped.
        const int x = chart.LeftMargin + 150;
        return at(x, y) == Gray && at(x + 1, y) == Black && at(x + 2, y) == Black && at(x + 3, y) == Gray
            && at(x + 6, y) == Gray;
    }
    int dottedRows()
    {
        int n = 0;
        // Starts below the top frame edge and stops above the bottom one, so the frame's own rows
        // are not counted.
        for (int y = chart.TopMargin + 1; y < bottom(); ++y)
            n += dottedRow(y);
        return n;
    }
};

bool whiteText(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}

bool grayText(QRgb p)
{
    return qRed(p) > 100 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
}

// A change made to a chart between two redraws.
using TChartChange = std::function<void(TWykres&)>;

// Stands for a value of any field in an aggregate's initialiser.
struct AnyField
{
    // Converts to whichever type the initialiser asks for, so it fits an int, a QColor or a
    // QString field alike.
    template <class T> operator T() const; // only named in unevaluated initialisers
};

// The number of fields of an aggregate: the most initialisers it takes.
template <class T, class... Fields> constexpr std::size_t fieldCount()
{
    // Tries one initialiser more than the pack holds and recurses while the braces still compile.
    // For a struct of two ints, one and two AnyFields are accepted and three are not, so the
    // recursion ends with a pack of two.
    if constexpr (requires { T{Fields{}..., AnyField{}}; })
        return fieldCount<T, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}

struct TSettingChange
{
    const char* Name;
    TChartChange Change;
};

// One change of each of the chart's settings, the fields of TChartSettings
// and TChartProperties, away from the value the program chart has.
const std::vector<TSettingChange>& settingChanges()
{
    // The values differ from the chart as showEveryInput leaves it, not from the fields' defaults:
    // AxeYVisible and SelectionMode are switched off here because that helper switches them on.
    static const std::vector<TSettingChange> changes{
        {"FixedY", [](TWykres& c) { c.FixedY = false; }},
        {"FixedMinY", [](TWykres& c) { c.FixedMinY = -2000; }},
        {"FixedMaxY", [](TWykres& c) { c.FixedMaxY = 20000; }},
        {"Wykr1Color", [](TWykres& c) { c.Wykr1Color = Qt::red; }},
        {"Wykr2Color", [](TWykres& c) { c.Wykr2Color = Qt::blue; }},
        {"DivisionsX", [](TWykres& c) { c.DivisionsX = 7; }},
        {"DivisionsY", [](TWykres& c) { c.DivisionsY = 3; }},
        {"AxeXVisible", [](TWykres& c) { c.AxeXVisible = false; }},
        {"AxeYVisible", [](TWykres& c) { c.AxeYVisible = false; }},
        {"CommonScale", [](TWykres& c) { c.CommonScale = true; }},
        {"StepX", [](TWykres& c) { c.StepX = 31.25; }},
        {"RangeMargin", [](TWykres& c) { c.RangeMargin = 0.1; }},
        {"UnitX", [](TWykres& c) { c.UnitX = QStringLiteral("[kHz]"); }},
        {"UnitY", [](TWykres& c) { c.UnitY = QStringLiteral("[dB]"); }},
        {"SelFrom", [](TWykres& c) { c.SelFrom = 20; }},
        {"SelTo", [](TWykres& c) { c.SelTo = 200; }},
        {"SelectionMode", [](TWykres& c) { c.SelectionMode = false; }},
        {"NumPoints", [](TWykres& c) { c.SetNumPoints(512); }},
        {"Wykr1Visible", [](TWykres& c) { c.SetWykr1Visible(false); }},
        {"Wykr2Visible", [](TWykres& c) { c.SetWykr2Visible(false); }},
        {"IntegerX", [](TWykres& c) { c.SetIntegerX(false); }},
        {"SymetrycznyX", [](TWykres& c) { c.SetSymetrycznyX(true); }},
        {"SymetrycznyY", [](TWykres& c) { c.SetSymetrycznyY(true); }},
    };
    return changes;
}

} // namespace

// Lets a change travel through a QTest column as a QVariant; the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(TChartChange)

class DrawingTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the others. The default locale belongs to the process, so
    // a test that changes it has to put it back.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c()); // labels with "." as the decimal separator
    }

    // The scale runs to NumPoints * StepX: 256 * 15.625 = 4000, or 400 a division, and 512 *
    // 15.625 = 8000, or 800 a division. The right margin is measured from the last point instead,
    // one index lower: 255 * 15.625 = 3984.375, written 3984.
    void xScale_data()
    {
        QTest::addColumn<int>("numPoints");
        QTest::addColumn<double>("stepX");
        QTest::addColumn<bool>("integerX");
        QTest::addColumn<int>("divisions");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("rightLabel"); // sizes the right margin

        QStringList hertz, hertzFixed, eightK, hundred;
        for (int k = 0; k <= 10; ++k) {
            hertz << QString::number(400 * k);
            hertzFixed << QString::number(400 * k) + QStringLiteral(".00");
            eightK << QString::number(800 * k);
            hundred << QString::number(10 * k) + QStringLiteral(".00");
        }
        QTest::newRow("256 points in hertz") << 256 << 15.625 << true << 10 << hertz << "3984";
        QTest::newRow("512 points in hertz") << 512 << 15.625 << true << 10 << eightK << "7984";
        QTest::newRow("fixed point when the step is not whole")
            << 256 << 15.625 << false << 10 << hertzFixed << "3984.40";
        QTest::newRow("100 points, step 9.9") << 100 << 1.0 << false << 10 << hundred << "99.00";
        // 21 points over 4 divisions are 5.25 each: 5.25, 10.5, 15.75 and 21 round to 5, 10, 16
        // and 21, with the half going to the even 10.
        QTest::newRow("whole step, halves to even")
            << 21 << 1.0 << false << 4 << QStringList{"0", "5", "10", "16", "21"} << "20";
    }
    void xScale()
    {
        QFETCH(int, numPoints);
        QFETCH(double, stepX);
        QFETCH(bool, integerX);
        QFETCH(int, divisions);
        QFETCH(QStringList, labels);
        QFETCH(QString, rightLabel);

        ProgramChart f(numPoints);
        f.chart.StepX = stepX;
        f.chart.SetIntegerX(integerX);
        f.chart.DivisionsX = divisions;
        f.chart.UnitX.clear(); // it would cover the last tick
        f.hideTracesAfterRanges();
        f.chart.Redraw();
        const TAxesLayout layout = f.layout();

        QCOMPARE(f.chart.RightMargin, f.chart.Canvas().TextWidth(rightLabel) - 2);
        QCOMPARE(layout.XLabels.size(), std::size_t(labels.size()));
        QCOMPARE(layout.XTicks.front(), f.chart.LeftMargin);
        QCOMPARE(layout.XTicks.back(), f.right());
        for (int k = 0; k < labels.size(); ++k) {
            const int px = layout.XTicks[k];
            // Each tick is rounded from its own product, not stepped from the one before, so
            // rounding errors do not add up along the axis.
            QCOMPARE(px, f.chart.LeftMargin + Nearest(k * (long double)f.chart.PlotWidth / divisions));
            QCOMPARE(layout.XLabels[k].Text, labels[k]);
            QCOMPARE(layout.XLabels[k].X, px - 4);
            QCOMPARE(layout.XLabels[k].Y, f.bottom() + 4);
            // The tick runs from 2 pixels above the axis to 2 below it.
            QCOMPARE(f.at(px, f.bottom() - 2), Gray);
            QCOMPARE(f.at(px, f.bottom() + 2), Gray);
            QCOMPARE(f.at(px, f.bottom() + 3), Black);
            QCOMPARE(f.at(px + 1, f.bottom() + 2), Black);
            const int w = f.chart.Canvas().TextWidth(labels[k]), h = f.chart.Canvas().TextHeight(labels[k]);
            QVERIFY2(f.any(QRect(px - 4, f.bottom() + 4, w, h), whiteText), qPrintable(labels[k]));
        }
        QVERIFY(f.layout().YLabels.empty());
    }

    // The trace spans the plot area's width; its last point sits under the
    // last scale label, and like every line end it is not painted itself.
    void lastPointLandsUnderTheLastLabel()
    {
        ProgramChart f;
        // Under the pinned 0 .. 10000 the ramp's top, 255, would rise about 2.5 % of the height;
        // unpinned, the ramp spans all of it.
        f.chart.FixedY = false;
        for (int i = 0; i < 256; ++i)
            f.chart.Wykr1Y[i] = i; // a ramp ending at the top right corner
        f.chart.Redraw();
        const TAxesLayout layout = f.layout();
        const int lastX = TAxisMap(f.chart.Wykr1MinX, f.chart.Wykr1MaxX, f.chart.PlotWidth).Offset(255.0)
            + f.chart.LeftMargin;
        QCOMPARE(lastX, f.right());
        // The label reads 4000 = 256 * 15.625 although the point under it is index 255, at
        // 3984.375.
        QCOMPARE(layout.XLabels.back().Text, QStringLiteral("4000"));
        QCOMPARE(layout.XLabels.back().X + 4, lastX);
        const int top = f.chart.TopMargin;
        QCOMPARE(f.at(f.right(), top), Gray); // the frame corner, not the trace
        QVERIFY(f.anyColor(QRect(f.right() - 1, top, 1, 2), Yellow));
        QCOMPARE(f.at(f.chart.LeftMargin, f.bottom()), Yellow); // point 0
        QVERIFY(!f.anyColor(QRect(f.right() + 1, 0, f.chart.RightMargin, f.chart.height()), Yellow));
    }

    void frame_data()
    {
        QTest::addColumn<bool>("axeX");
        QTest::addColumn<bool>("axeY");
        QTest::addColumn<QRgb>("lowerRight");
        // The bottom and right edges both end in that corner, so only the
        // last X tick can paint it.
        QTest::newRow("no scales") << false << false << Black;
        QTest::newRow("X scale") << true << false << Gray;
        QTest::newRow("both scales") << true << true << Gray;
    }
    void frame()
    {
        QFETCH(bool, axeX);
        QFETCH(bool, axeY);
        QFETCH(QRgb, lowerRight);
        ProgramChart f;
        f.chart.AxeXVisible = axeX;
        f.chart.AxeYVisible = axeY;
        f.chart.UnitX.clear(); // it would cover the lower right corner
        f.hideTracesAfterRanges();
        f.chart.Redraw();
        const int left = f.chart.LeftMargin, top = f.chart.TopMargin;
        QCOMPARE(f.at(left, top), Gray);
        QCOMPARE(f.at(f.right(), top), Gray);
        QCOMPARE(f.at(left, f.bottom()), Gray);
        QCOMPARE(f.at(f.right(), f.bottom()), lowerRight);
        QCOMPARE(f.at(left + 1, f.bottom()), Gray);
        QCOMPARE(f.at(f.right(), f.bottom() - 1), Gray);
        QCOMPARE(f.at(left - 1, top - 1), Black);
    }

    void liveTraceLiesOverTheTemplate()
    {
        ProgramChart f;
        f.chart.FixedY = false;
        // The same values go into both traces, the template's spike at 1 included, so with a range
        // each they still land on the same pixels.
        for (int i = 0; i < 256; ++i)
            f.chart.Wykr1Y[i] = f.chart.Wykr2Y[i] = i % 7;
        f.chart.Redraw();
        // Inside the frame, where no antialiased label text can look silver.
        const QRect plot(f.chart.LeftMargin, f.chart.TopMargin, f.chart.PlotWidth, f.chart.PlotHeight + 1);
        QVERIFY(f.anyColor(plot, Yellow));
        QVERIFY(!f.anyColor(plot - QMargins(0, 0, 40, 0), Silver)); // same pixels, all covered; clear of "[Hz]"
    }

    void bothScalesOff()
    {
        ProgramChart f;
        f.chart.AxeXVisible = false;
        f.chart.FixedY = false;
        f.chart.Wykr1Y[100] = 50;
        f.chart.Redraw();
        QCOMPARE(f.chart.LeftMargin, 5);
        QCOMPARE(f.chart.TopMargin, 8);
        QCOMPARE(f.chart.RightMargin, 5);
        QCOMPARE(f.chart.BottomMargin, 8);
        QCOMPARE(f.chart.PlotWidth, 693 - 10);
        QCOMPARE(f.chart.PlotHeight, 126 - 16);
        const auto notBlack = [](QRgb p) { return p != Black; };
        QVERIFY(!f.any(QRect(0, 0, 5, 126), notBlack)); // no Y ticks or labels
        const int unitWidth = f.chart.Canvas().TextWidth(f.chart.UnitX);
        const QRect unit(693 - unitWidth - 4, f.bottom() - 10, unitWidth, f.chart.Canvas().TextHeight(f.chart.UnitX));
        QVERIFY(!f.any(QRect(0, f.bottom() + 1, unit.left(), 126), notBlack)); // no X ticks or labels
        QVERIFY(f.anyColor(QRect(0, 0, 693, 126), Yellow));                    // the traces
        QVERIFY(f.any(unit, grayText));                                        // silver "[Hz]"
    }

    void yScale()
    {
        ProgramChart f;
        f.chart.AxeYVisible = true;
        f.hideTracesAfterRanges();
        f.chart.Redraw();
        const TCanvas& canvas = f.chart.Canvas();
        // The widest label plus 8: 5 pixels between label and plot area, and 3 to the left of the
        // label.
        QCOMPARE(f.chart.LeftMargin, canvas.TextWidth(QStringLiteral("10000.00")) + 8);
        QCOMPARE(f.chart.TopMargin, canvas.TextHeight(QStringLiteral("10000.00")));
        const TAxesLayout layout = f.layout();
        const QStringList labels{"0.00", "2500.00", "5000.00", "7500.00", "10000.00"};
        QCOMPARE(layout.YLabels.size(), std::size_t(labels.size()));
        for (int k = 0; k < labels.size(); ++k) {
            const int py = layout.YTicks[k];
            QCOMPARE(py, f.bottom() - Nearest(k * (long double)f.chart.PlotHeight / 4));
            QCOMPARE(layout.YLabels[k].Text, labels[k]);
            const int w = canvas.TextWidth(labels[k]);
            QCOMPARE(layout.YLabels[k].X + w + 5, f.chart.LeftMargin); // right-aligned
            QCOMPARE(layout.YLabels[k].Y, py - 6);
            QCOMPARE(f.at(f.chart.LeftMargin - 3, py), Gray);
            // The tick reaches 3 pixels out; the fourth column lies between it and the label,
            // which ends 5 pixels out.
            QCOMPARE(f.at(f.chart.LeftMargin - 4, py), Black);
            QVERIFY2(f.any(QRect(layout.YLabels[k].X, py - 6, w, canvas.TextHeight(labels[k])), whiteText),
                     qPrintable(labels[k]));
        }
        QCOMPARE(layout.YTicks.back(), f.chart.TopMargin);
    }

    void zeroLine_data()
    {
        // Zero has to lie strictly inside the range: at either end, as in 0 .. 10 and -10 .. 0, it
        // falls on the frame and no dotted line is expected.
        QTest::addColumn<double>("minY");
        QTest::addColumn<double>("maxY");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("-5 .. 5") << -5.0 << 5.0 << true;
        QTest::newRow("0 .. 10") << 0.0 << 10.0 << false;
        QTest::newRow("2 .. 10") << 2.0 << 10.0 << false;
        QTest::newRow("-10 .. 0") << -10.0 << 0.0 << false;
    }
    void zeroLine()
    {
        QFETCH(double, minY);
        QFETCH(double, maxY);
        QFETCH(bool, drawn);
        ProgramChart f;
        f.hideTracesAfterRanges();
        f.chart.FixedMinY = minY;
        f.chart.FixedMaxY = maxY;
        f.chart.Redraw();
        QCOMPARE(f.dottedRows(), drawn ? 1 : 0);
        // In -5 .. 5 zero is 5 / 10 of the way up, half the plot height above the bottom.
        if (drawn)
            QVERIFY(f.dottedRow(f.bottom() - Nearest(f.chart.PlotHeight / 2.0L)));
    }

    void emptyRangeDrawsMiddleLineAndNoTrace()
    {
        ProgramChart f;
        f.chart.FixedMinY = f.chart.FixedMaxY = 7;
        f.chart.Wykr1Y[30] = 7;
        f.chart.Redraw();
        QCOMPARE(f.dottedRows(), 1);
        // Halved as integers, so an odd height puts the row half a pixel above the middle.
        QVERIFY(f.dottedRow(f.chart.TopMargin + (f.bottom() - f.chart.TopMargin) / 2));
        QVERIFY(!f.anyColor(f.picture().rect(), Yellow));
        QVERIFY(f.anyColor(f.picture().rect(), Silver)); // the template still is
    }

    void pinnedPointLeavesPlotArea_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("above");
        QTest::newRow("twice the pinned maximum") << 20000.0 << true;
        // 1e300 and infinity are beyond the range of int, so the mapping has to limit the offset;
        // one that wrapped could send the line to the other side.
        QTest::newRow("far above") << 1e300 << true;
        QTest::newRow("far below") << -1e300 << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true;
    }
    void pinnedPointLeavesPlotArea()
    {
        QFETCH(double, value);
        QFETCH(bool, above);
        ProgramChart f;
        f.chart.Wykr1Y[128] = value;
        f.chart.Redraw();
        const int px = TAxisMap(0, 255, f.chart.PlotWidth).Offset(128.0) + f.chart.LeftMargin;
        // Neighbouring points stand at most 693 / 255 = 2.7 pixels apart, so these four columns,
        // ending at point 128's own, take in the line coming from point 127.
        const QRect columns(px - 3, 0, 4, 126);
        if (above) {
            QVERIFY(f.anyColor(columns & QRect(0, 0, 693, f.chart.TopMargin), Yellow));
            QVERIFY(f.anyColor(columns & QRect(0, 0, 693, 1), Yellow)); // up to the picture's edge
        } else {
            QVERIFY(f.anyColor(columns & QRect(0, 125, 693, 1), Yellow));
        }
        QCOMPARE(f.at(px - 20, f.bottom()), Yellow); // the rest of the trace is in place
    }

    void pinnedPointOneHeightAboveTheTop()
    {
        ProgramChart f;
        f.chart.Redraw();
        // 20000 / 10000 of the range is two plot heights above the bottom, so one above the top;
        // the offset is not clamped to the area.
        const int py = f.bottom() - TAxisMap(0, 10000, f.chart.PlotHeight).Offset(20000.0);
        QCOMPARE(py, f.chart.TopMargin - f.chart.PlotHeight);
    }

    void unitYIsCoveredBySelectionText_data()
    {
        QTest::addColumn<bool>("selectionMode");
        QTest::newRow("unit only") << false;
        QTest::newRow("selection over the unit") << true;
    }
    void unitYIsCoveredBySelectionText()
    {
        QFETCH(bool, selectionMode);
        ProgramChart f;
        f.chart.UnitY = QStringLiteral("[dB]");
        f.chart.SelectionMode = selectionMode;
        f.chart.SelFrom = 12;
        f.chart.SelTo = 200;
        f.hideTracesAfterRanges();
        f.chart.Redraw();
        const TCanvas& canvas = f.chart.Canvas();
        // Both texts start at the same point, 5 pixels right of the plot area's left edge in the
        // top row, which is what lets one cover the other.
        const QRect unit(f.chart.LeftMargin + 5, 0, canvas.TextWidth(f.chart.UnitY), canvas.TextHeight(f.chart.UnitY));
        // With the selection text on top none of the unit's gray may show through, which takes a
        // filled background behind the letters.
        QCOMPARE(f.any(unit, grayText), !selectionMode);
        const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) == 0 && qBlue(p) == 0; };
        const QString text = TWykres::SelectionText(12, 200);
        const QRect selection(f.chart.LeftMargin + 5, 0, canvas.TextWidth(text), canvas.TextHeight(text));
        QCOMPARE(f.any(selection, red), selectionMode);
    }

    void selectionText()
    {
        // The indices are written as given: a negative one stays negative, and a start above the
        // end is not swapped.
        QCOMPARE(TWykres::SelectionText(3, -4), QStringLiteral("Zaznaczenie     od: 3    do: -4"));
        QCOMPARE(TWykres::DragText(255, 0), QStringLiteral("Zaznaczenie   od: 255  do: 0"));
    }

    void hiddenTrace1KeepsDrivingTheScales()
    {
        ProgramChart f;
        f.chart.AxeYVisible = true;
        f.chart.FixedY = false;
        f.chart.Wykr1Y[9] = 10000;
        // Fixes the range at the 10000 peak. The array changes to 50 only after the trace is
        // hidden, and a hidden trace is not scanned, so the scale must still end at 10000.00.
        f.chart.ComputeRanges();
        f.chart.SetWykr1Visible(false);
        f.chart.Wykr1Y[9] = 50;
        f.chart.Redraw();
        QCOMPARE(f.chart.LeftMargin, f.chart.Canvas().TextWidth(QStringLiteral("10000.00")) + 8);
        QCOMPARE(f.layout().YLabels.back().Text, QStringLiteral("10000.00"));
        QVERIFY(!f.anyColor(f.picture().rect(), Yellow));
        QVERIFY(f.anyColor(f.picture().rect(), Silver)); // the template on its own range
    }

    // The redraw compares the settings' aggregates whole, and the table of
    // setting changes below walks every one of their fields: a setting added
    // without a row, or kept outside the aggregates, fails here or there.
    void aChangeForEverySetting()
    {
        ProgramChart unchanged;
        unchanged.showEveryInput();
        std::size_t plainFields = 0;
        for (const TSettingChange& setting : settingChanges()) {
            ProgramChart f;
            f.showEveryInput();
            setting.Change(f.chart);
            // Only the plain settings can be compared from here, as TChartProperties is a private
            // base of TWykres. A change that leaves them equal is counted as one of a property.
            const TChartSettings &changed = f.chart, &before = unchanged.chart;
            plainFields += changed != before;
        }
        // By the table, 17 of the 23 rows change a plain field, which leaves 6 for the properties.
        // A field without a row makes one of the counts differ.
        QCOMPARE(plainFields, fieldCount<TChartSettings>());
        QCOMPARE(settingChanges().size() - plainFields, fieldCount<TChartProperties>());
    }

    // A redraw after a change, or after drawing into the picture, shows what
    // a chart that never drew before makes from the same inputs, and leaves
    // the same ranges, margins and read-out; only a redraw with nothing
    // changed leaves the picture as it was.
    void redrawAfterAChangeEqualsAFreshOne_data()
    {
        QTest::addColumn<TChartChange>("change");
        QTest::addColumn<bool>("draws");
        const auto row = [](const char* name, const TChartChange& change) { QTest::newRow(name) << change << true; };
        // The one row where the second redraw may skip the drawing; the picture's cache key must
        // then stay the same.
        QTest::newRow("nothing") << TChartChange([](TWykres&) {}) << false;
        for (const TSettingChange& setting : settingChanges())
            row(setting.Name, setting.Change);
        row("a live value", [](TWykres& c) { c.Wykr1Y[100] = 5000; });
        row("a template value", [](TWykres& c) { c.Wykr2Y[7] = 0.5; });
        // Moves one point between its neighbours without changing the X range, so only the
        // comparison of the points can notice it.
        row("an X value", [](TWykres& c) { c.Wykr1X[3] = 2.5; });
        // Ten values are fewer than NumPoints, so trace 1 is not scanned and the ranges set here
        // count. With FixedY off they reach the scales, and the redraw's key must tell them from
        // the earlier ones.
        row("the kept ranges of a trace without its points", [](TWykres& c) {
            c.FixedY = false;
            c.Wykr1Y.resize(10);
            c.Wykr1MinX = 0, c.Wykr1MaxX = 100, c.Wykr1MinY = -50, c.Wykr1MaxY = 4000;
        });
        row("comma locale", [](TWykres&) { QLocale::setDefault(QLocale(QLocale::German)); });
        // Nothing discards the picture here, so its size no longer matches the control's, and
        // neither the last redraw nor the kept background may be used.
        row("a larger control, the old picture", [](TWykres& c) { c.resize(800, 150); });
        row("a smaller control, a new picture", [](TWykres& c) {
            c.resize(400, 100);
            c.DiscardPicture();
        });
        row("a new picture", [](TWykres& c) { c.DiscardPicture(); });
        row("a new picture in another application font", [](TWykres& c) {
            QFont larger = QApplication::font();
            larger.setPointSize(16);
            QApplication::setFont(larger);
            c.DiscardPicture();
        });
        row("a fill drawn since", [](TWykres& c) {
            c.Canvas().SetBrushColor(Qt::red);
            c.Canvas().FillRect(300, 50, 310, 60);
        });
        row("a line drawn since", [](TWykres& c) {
            c.Canvas().SetPenColor(Qt::red);
            c.Canvas().MoveTo(300, 50);
            c.Canvas().LineTo(310, 60);
        });
        row("a text drawn since", [](TWykres& c) { c.Canvas().TextOut(300, 50, QStringLiteral("x")); });
        row("the read-out of a drag", [](TWykres& c) {
            // Set by hand, as no button press precedes the move, and cleared again so that the
            // redraw is not made in the middle of a drag.
            c.Selecting = true;
            c.MouseMove({}, 300, 50);
            c.Selecting = false;
            c.SelFrom = 0, c.SelTo = 0;
        });
        // No setting or point differs afterwards; only the picture's cache key tells that the
        // drawing is gone.
        row("the picture cleared", [](TWykres& c) { c.Clear(); });
    }
    void redrawAfterAChangeEqualsAFreshOne()
    {
        QFETCH(TChartChange, change);
        QFETCH(bool, draws);
        const QFont applicationFont = QApplication::font();
        ProgramChart drawn, fresh;
        drawn.showEveryInput();
        fresh.showEveryInput();
        // Fills the cache of this chart before the change; the fresh one does not redraw until
        // after it and so has nothing kept to reuse.
        drawn.chart.Redraw();
        const qint64 before = drawn.picture().cacheKey();
        fresh.chart.Canvas(); // a picture of the first size, as the drawn chart has

        change(drawn.chart);
        change(fresh.chart);
        // The ranges a hidden trace keeps, as the drawn chart has them.
        fresh.chart.Wykr1MinX = drawn.chart.Wykr1MinX, fresh.chart.Wykr1MaxX = drawn.chart.Wykr1MaxX;
        fresh.chart.Wykr1MinY = drawn.chart.Wykr1MinY, fresh.chart.Wykr1MaxY = drawn.chart.Wykr1MaxY;
        fresh.chart.Wykr2MinX = drawn.chart.Wykr2MinX, fresh.chart.Wykr2MaxX = drawn.chart.Wykr2MaxX;
        fresh.chart.Wykr2MinY = drawn.chart.Wykr2MinY, fresh.chart.Wykr2MaxY = drawn.chart.Wykr2MaxY;
        drawn.chart.Redraw();
        fresh.chart.Redraw();
        // Put back before the first check: a failing QCOMPARE returns from the slot at once, and
        // the next rows would run in the German locale or the larger font.
        QLocale::setDefault(QLocale::c());
        QApplication::setFont(applicationFont);

        // QImage compares contents here, so a picture copied back from the cache equals one
        // painted afresh.
        QCOMPARE(drawn.picture(), fresh.picture());
        // The cache key changes with a write even when the pixels come out equal, so it tells
        // whether anything was drawn.
        QCOMPARE(drawn.picture().cacheKey() != before, draws);
        const auto ranges = [](const TWykres& c) {
            return QList<double>{c.Wykr1MinX, c.Wykr1MaxX, c.Wykr1MinY, c.Wykr1MaxY,
                                 c.Wykr2MinX, c.Wykr2MaxX, c.Wykr2MinY, c.Wykr2MaxY};
        };
        const auto margins = [](const TWykres& c) {
            return QList<int>{c.LeftMargin, c.BottomMargin, c.RightMargin, c.TopMargin, c.PlotWidth, c.PlotHeight};
        };
        QCOMPARE(ranges(drawn.chart), ranges(fresh.chart));
        QCOMPARE(margins(drawn.chart), margins(fresh.chart));
        QCOMPARE(drawn.chart.ReadOut(200, 40), fresh.chart.ReadOut(200, 40));
    }

    void redrawStartsFromBlackAtTheNewSize()
    {
        ProgramChart f;
        f.chart.Redraw();
        TCanvas& canvas = f.chart.Canvas();
        canvas.SetBrushColor(Qt::red);
        // A mark in the margin's corner, where nothing of the chart is drawn; it goes only if the
        // redraw lays the background over the whole picture again.
        canvas.FillRect(0, 0, 3, 3);
        f.chart.Redraw();
        QCOMPARE(f.at(1, 1), Black);

        f.chart.resize(400, 100);
        f.chart.DiscardPicture();
        f.chart.Redraw();
        QCOMPARE(f.picture().size(), QSize(400, 100));
        QCOMPARE(f.chart.PlotWidth, 400 - f.chart.LeftMargin - f.chart.RightMargin);
        // 399 is the last column, so this is 400 - RightMargin, the column right() gives.
        QCOMPARE(f.at(399 - f.chart.RightMargin + 1, f.chart.TopMargin + 5), Gray); // right frame edge
    }
};

QTEST_MAIN(DrawingTest)
#include "tst_drawing.moc"
