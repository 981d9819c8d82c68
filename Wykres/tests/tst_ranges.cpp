/*
 * Writes known Y values into a chart's two traces, has ComputeRanges or PeakY work out the bounds,
 * and compares them with hand-worked figures. Other tests cover the starting state and how the
 * point arrays follow SetNumPoints and visibility. The order of calls matters throughout: a hidden
 * trace is neither resized nor rescanned, so the tests size and fill it first and hide it
 * afterwards.
 */
#include "Wykres/Wykres.h"

#include <QApplication>
#include <QtTest>

using Values = QList<double>;

namespace {

// The order MinX, MaxX, MinY, MaxY is shared by ranges2, xy and the expected lists, so a change
// here must be made in all of them.
Values ranges1(const TWykres& chart)
{
    return {chart.Wykr1MinX, chart.Wykr1MaxX, chart.Wykr1MinY, chart.Wykr1MaxY};
}

Values ranges2(const TWykres& chart)
{
    return {chart.Wykr2MinX, chart.Wykr2MaxX, chart.Wykr2MinY, chart.Wykr2MaxY};
}

// A chart sized for both traces with their Y values written in.
void fill(TWykres& chart, const Values& y1, const Values& y2)
{
    // Sizing comes first because the loop indexes straight into the arrays. Both traces must be
    // visible here, and y2 needs at least as many values as y1, whose length sets the count.
    chart.SetNumPoints(int(y1.size()));
    for (int i = 0; i < y1.size(); ++i) {
        chart.Wykr1Y[i] = y1[i];
        chart.Wykr2Y[i] = y2[i];
    }
}

// X ranges of n points numbered 0 .. n - 1, followed by a Y range.
Values xy(int n, double minY, double maxY)
{
    return {0, double(n - 1), minY, maxY};
}

} // namespace

// QtTest runs each private slot as a test, and a slot named with _data supplies the rows for its
// namesake. Each test builds its own chart, so no ranges carry over.
class RangesTest : public QObject
{
    Q_OBJECT
private slots:
    void constructionDefaults()
    {
        TWykres chart;
        QCOMPARE(chart.size(), QSize(150, 80));
        QCOMPARE(chart.cursor().shape(), Qt::CrossCursor);
        QCOMPARE(chart.Wykr1Color, QColor(255, 255, 0));
        QCOMPARE(chart.Wykr2Color, QColor(0, 255, 0));
        QVERIFY(chart.Wykr1Visible() && chart.Wykr2Visible());
        QVERIFY(chart.AxeXVisible && chart.AxeYVisible);
        QVERIFY(!chart.CommonScale && !chart.SelectionMode && !chart.Selecting && !chart.FixedY);
        QVERIFY(!chart.IntegerX() && !chart.SymetrycznyX() && !chart.SymetrycznyY());
        QVERIFY(chart.UnitX.isEmpty() && chart.UnitY.isEmpty());
        QVERIFY(chart.StepX == 1.0 && chart.RangeMargin == 0.0);
        QCOMPARE(chart.DivisionsX, 10);
        QCOMPARE(chart.DivisionsY, 4);
        QCOMPARE(chart.NumPoints(), 0);
        QVERIFY(chart.Wykr1X.empty() && chart.Wykr1Y.empty() && chart.Wykr2X.empty() && chart.Wykr2Y.empty());
        // The ranges start at exactly zero; the 0.001 widening appears only once ComputeRanges has
        // run.
        QCOMPARE(ranges1(chart), Values({0, 0, 0, 0}));
        QCOMPARE(ranges2(chart), Values({0, 0, 0, 0}));
        QVERIFY(chart.ChartMenu == nullptr);
    }

    void numPointsResizesVisibleTracesKeepingPrefixes()
    {
        TWykres chart;
        chart.SetNumPoints(256);
        for (int i = 0; i < 256; ++i)
            chart.Wykr1Y[i] = 100 + i;
        chart.SetNumPoints(512);
        QCOMPARE(chart.Wykr1Y.size(), std::size_t(512));
        QCOMPARE(chart.Wykr1X.size(), std::size_t(512));
        QCOMPARE(chart.Wykr2Y.size(), std::size_t(512));
        // Growth keeps the first 256 Y values, adds zeros after them, and numbers X by index up to
        // 511.
        for (int i = 0; i < 512; ++i) {
            QCOMPARE(chart.Wykr1X[i], double(i));
            QCOMPARE(chart.Wykr2X[i], double(i));
            QCOMPARE(chart.Wykr1Y[i], i < 256 ? 100.0 + i : 0.0);
        }
        chart.SetNumPoints(256);
        QCOMPARE(chart.Wykr1Y.size(), std::size_t(256));
        QCOMPARE(chart.Wykr1Y[255], 355.0);
    }

    void hiddenTraceKeepsItsArrays()
    {
        TWykres chart;
        chart.SetNumPoints(4);
        chart.Wykr2Y[3] = 7;
        chart.SetWykr2Visible(false);
        // The new count reaches trace 1 only, so the two traces now differ in length: 9 and 4.
        chart.SetNumPoints(9);
        QCOMPARE(chart.Wykr2Y.size(), std::size_t(4));
        QCOMPARE(chart.Wykr2Y[3], 7.0);
        QCOMPARE(chart.Wykr1Y.size(), std::size_t(9));
        chart.SetWykr2Visible(true); // showing it again does not size it
        QCOMPARE(chart.Wykr2Y.size(), std::size_t(4));
    }

    void negativeNumPointsLeavesEmptyArrays()
    {
        TWykres chart;
        chart.SetNumPoints(3);
        chart.SetNumPoints(-5);
        // The count is kept as given, even below zero, so array sizes rather than NumPoints tell
        // how many elements exist.
        QCOMPARE(chart.NumPoints(), -5);
        QVERIFY(chart.Wykr1Y.empty() && chart.Wykr2X.empty());
    }

    void computeRanges_data()
    {
        QTest::addColumn<Values>("y1");
        QTest::addColumn<Values>("y2");
        QTest::addColumn<bool>("visible2");
        QTest::addColumn<bool>("common");
        QTest::addColumn<bool>("fixedY"); // pins trace 1 to 0 .. 10000
        QTest::addColumn<bool>("symX");
        QTest::addColumn<bool>("symY");
        QTest::addColumn<double>("margin");
        QTest::addColumn<Values>("expected1");
        QTest::addColumn<Values>("expected2");

        const Values zeros4{0, 0, 0, 0};
        const Values untouched{-0.001, 0.001, -0.001, 0.001}; // never scanned, widened as empty
        // A range of no height gets 0.001 on either side: 3 .. 3 becomes 2.999 .. 3.001.
        QTest::newRow("flat trace widened around its value")
            << Values{3, 3, 3} << Values{0, 0, 0} << true << false << false << false << false << 0.0
            << xy(3, 3 - 0.001, 3 + 0.001) << xy(3, -0.001, 0.001);
        QTest::newRow("template with only element 1 set")
            << Values{0, 0, 0, 0} << Values{0, 1.0, 0, 0} << true << false << false << false << false << 0.0
            << xy(4, -0.001, 0.001) << xy(4, 0, 1);
        // The -2 sits at index 0, so a scan starting at index 1 would answer 5 .. 6.
        QTest::newRow("element 0 is part of the range")
            << Values{-2, 5, 6} << zeros4.mid(0, 3) << true << false << false << false << false << 0.0 << xy(3, -2, 6)
            << xy(3, -0.001, 0.001);
        // The 20000 lies above the fixed top and still does not raise it.
        QTest::newRow("fixed Y pins trace 1 only") << Values{0, 20000, 5} << Values{1, 2, 3} << true << false << true
                                                   << false << false << 0.0 << xy(3, 0, 10000) << xy(3, 1, 3);
        // Both traces get the lower minimum and the higher maximum: min(0, -2) = -2 and max(5, 3)
        // = 5.
        QTest::newRow("common scale merges X and Y") << Values{0, 5, 1} << Values{-2, 3, 0} << true << true << false
                                                     << false << false << 0.0 << xy(3, -2, 5) << xy(3, -2, 5);
        QTest::newRow("common scale with trace 2 hidden merges nothing")
            << Values{0, 5, 1} << Values{-2, 30, 0} << false << true << false << false << false << 0.0 << xy(3, 0, 5)
            << untouched;
        // The fixed top stays with trace 1; it does not reach trace 2 through the merge.
        QTest::newRow("common scale with fixed Y") << Values{0, 5, 1} << Values{-2, 30, 0} << true << true << true
                                                   << false << false << 0.0 << xy(3, 0, 10000) << xy(3, -2, 30);
        // The bound farther from zero is mirrored: 2 .. 5 gives -5 .. 5, and in the next row -7 ..
        // 3 gives -7 .. 7.
        QTest::newRow("symmetric Y from 2 .. 5") << Values{2, 5} << Values{0, 0} << true << false << false << false
                                                 << true << 0.0 << xy(2, -5, 5) << xy(2, -0.001, 0.001);
        QTest::newRow("symmetric Y from -7 .. 3") << Values{-7, 3} << Values{-4, 4} << true << false << false << false
                                                  << true << 0.0 << xy(2, -7, 7) << xy(2, -4, 4);
        QTest::newRow("symmetric X") << Values{0, 0, 0, 0, 0} << Values{0, 0, 0, 0, 0} << true << false << false << true
                                     << false << 0.0 << Values{-4, 4, -0.001, 0.001} << Values{-4, 4, -0.001, 0.001};
        // The maximum moves first: 10 + 0.5 * 10 = 15. The minimum then drops by half the new
        // width: 0 - 0.5 * 15 = -7.5. X, from 0 .. 1, becomes -0.75 .. 1.5 in the same way.
        QTest::newRow("margin lowers the minimum by the raised width")
            << Values{0, 10} << Values{0, 10} << true << false << false << false << false << 0.5
            << Values{-0.75, 1.5, -7.5, 15} << Values{-0.75, 1.5, -7.5, 15};
        // Only trace 1's Y escapes the margin; its X and both of trace 2's ranges are still
        // widened.
        QTest::newRow("fixed Y overrides the margin")
            << Values{0, 10} << Values{0, 10} << true << false << true << false << false << 0.5
            << Values{-0.75, 1.5, 0, 10000} << Values{-0.75, 1.5, -7.5, 15};
    }
    void computeRanges()
    {
        QFETCH(Values, y1);
        QFETCH(Values, y2);
        QFETCH(bool, visible2);
        QFETCH(bool, common);
        QFETCH(bool, fixedY);
        QFETCH(bool, symX);
        QFETCH(bool, symY);
        QFETCH(double, margin);
        QFETCH(Values, expected1);
        QFETCH(Values, expected2);

        TWykres chart;
        fill(chart, y1, y2);
        // Hidden only after fill, since a hidden trace's arrays would not have been sized for the
        // values.
        chart.SetWykr2Visible(visible2);
        chart.CommonScale = common;
        chart.FixedY = fixedY;
        // Set for every row, though it takes effect only in those where FixedY is true.
        chart.FixedMaxY = 10000;
        chart.SetSymetrycznyX(symX);
        chart.SetSymetrycznyY(symY);
        chart.RangeMargin = margin;
        chart.ComputeRanges();
        QCOMPARE(ranges1(chart), expected1);
        QCOMPARE(ranges2(chart), expected2);
    }

    void peakYIsTrace1sUpperBound()
    {
        TWykres chart;
        fill(chart, {0, 40, 12}, {0, 90, 0});
        // No ComputeRanges call comes before this, so PeakY has to bring the ranges up to date
        // itself.
        QCOMPARE(chart.PeakY(), 40.0);
        chart.CommonScale = true;
        QCOMPARE(chart.PeakY(), 90.0); // the template's larger maximum
        chart.FixedY = true;
        chart.FixedMaxY = 10000;
        QCOMPARE(chart.PeakY(), 10000.0);
    }

    void hiddenTraceKeepsItsRanges()
    {
        TWykres chart;
        fill(chart, {0, 40, 12}, {0, 9, 0});
        chart.ComputeRanges();
        chart.SetWykr1Visible(false);
        // Rescanning the hidden trace would raise its maximum from 40 to 5000.
        chart.Wykr1Y[1] = 5000;
        chart.ComputeRanges();
        QCOMPARE(ranges1(chart), xy(3, 0, 40));
        QCOMPARE(ranges2(chart), xy(3, 0, 9));
    }

    // Widening a kept range again on every call would make it grow without
    // bound while the chart is redrawn thirty times a second.
    void hiddenTraceRangeDoesNotGrowWithMargin()
    {
        TWykres chart;
        fill(chart, {0, 10}, {0, 10});
        chart.RangeMargin = 0.5;
        chart.ComputeRanges();
        chart.SetWykr2Visible(false);
        for (int call = 0; call < 5; ++call)
            chart.ComputeRanges();
        // These are the bounds after a single widening. A second one would already lift the
        // maximum to 15 + 0.5 * 22.5 = 26.25. Trace 1 is rescanned from its points at each call
        // and so also stays put.
        QCOMPARE(ranges2(chart), Values({-0.75, 1.5, -7.5, 15}));
        QCOMPARE(ranges1(chart), Values({-0.75, 1.5, -7.5, 15}));
    }

    void traceWithoutPointsKeepsItsRanges_data()
    {
        QTest::addColumn<int>("numPoints");
        QTest::addColumn<int>("length"); // what trace 2's arrays hold
        QTest::newRow("no points") << 0 << 0;
        QTest::newRow("negative count") << -3 << 0;
        // Trace 2 holds 5 elements against a count of 8, so a scan trusting the count would read
        // past its end.
        QTest::newRow("arrays shorter than the count") << 8 << 5;
    }
    void traceWithoutPointsKeepsItsRanges()
    {
        QFETCH(int, numPoints);
        QFETCH(int, length);
        TWykres chart;
        // Sizes both traces. Hiding trace 2 before the second SetNumPoints is what lets its length
        // differ from the count.
        chart.SetNumPoints(length);
        chart.SetWykr2Visible(false);
        chart.SetNumPoints(numPoints); // sizes trace 1 only
        chart.SetWykr2Visible(true);
        for (std::size_t i = 0; i < chart.Wykr1Y.size(); ++i)
            chart.Wykr1Y[i] = 3.0 * double(i);
        // Each adjustment would show here: flat widening would give 2.999 .. 3.001, and symmetric
        // Y would give -3 .. 3.
        const Values kept{1, 2, 3, 3}; // an empty Y range stays empty
        chart.Wykr2MinX = kept[0], chart.Wykr2MaxX = kept[1], chart.Wykr2MinY = kept[2], chart.Wykr2MaxY = kept[3];
        chart.CommonScale = true;
        chart.SetSymetrycznyY(true);
        chart.ComputeRanges();
        QCOMPARE(ranges2(chart), kept);
        // With 8 points trace 1 runs from 0 to 3 * 7 = 21, which symmetric Y turns into -21 .. 21.
        // Without points it has no new range to check.
        if (numPoints > 0) // trace 1 holds its points and is not merged with stale ranges
            QCOMPARE(ranges1(chart), Values({0, double(numPoints - 1), -3.0 * (numPoints - 1), 3.0 * (numPoints - 1)}));
    }
};

// Supplies main with the application object that must exist before a widget such as the chart is
// built.
QTEST_MAIN(RangesTest)
#include "tst_ranges.moc"
