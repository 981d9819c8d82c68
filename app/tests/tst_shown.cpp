// Both drawn controls on their way to the screen, step by step through
// their redraws: after every step the window's backing store holds the
// control's picture. The control repaints only what its canvas noted as
// written, and the chart keeps its background and skips repeated redraws,
// so a drawing call that writes pixels its canvas did not note leaves
// stale pixels here (see the rule in canvas/Image.h).
#include "WaveGraph/WaveGraph.h"
#include "Wykres/Wykres.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// One step done to a shown chart, with a name for the failure message.
struct TChartStep
{
    // Held as a bare pointer and read only when the step runs, after the data function has
    // returned, so it has to be a string literal or something else that lives as long.
    const char* Name;
    std::function<void(TWykres&)> Do;
};
using TChartSteps = std::vector<TChartStep>;

// The same for the waveform view. Nothing adds a redraw to these steps, so each one calls Redraw
// itself.
struct TWaveStep
{
    const char* Name;
    std::function<void(TWaveGraph&)> Do;
};
using TWaveSteps = std::vector<TWaveStep>;

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace closes before it and
// opens again after. The chart steps need it to travel through a test data column.
Q_DECLARE_METATYPE(TChartSteps)
Q_DECLARE_METATYPE(TWaveSteps)

namespace {

// Handling one event can post another, such as a repaint that follows an update request, so
// several passes are made before the screen is read.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QImage ShownPixels(QWidget& control)
{
    // QImage equality also compares the format, hence the conversion before the result is held
    // against Picture().
    return control.screen()->grabWindow(control.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A spectrum-like trace: a peak at `peak` on a floor, point 0 left at 0.
void FillTrace(std::vector<double>& y, int peak, double height)
{
    // With peak 40 and height 3000, point 40 gets 3050 and its neighbours 1550. Height 0 gives a
    // flat 50.
    for (std::size_t i = 1; i < y.size(); ++i)
        y[i] = 50 + height / (1 + std::abs(double(i) - peak));
}

TChartStep Trace(const char* name, int peak, double height)
{
    // Captured by value, because the step runs long after this function's arguments are gone.
    return {name, [=](TWykres& c) {
                FillTrace(c.Wykr1Y, peak, height);
                c.Redraw();
            }};
}

TChartStep Redraw(const char* name, const std::function<void(TWykres&)>& change)
{
    return {name, [=](TWykres& c) {
                change(c);
                c.Redraw();
            }};
}

void FillWave(TWaveGraph& view, int period)
{
    view.Samples.resize(4000);
    // One cycle takes `period` samples: 100 gives 40 cycles over the 4000 samples, 37 gives about
    // 108.
    for (std::size_t i = 0; i < view.Samples.size(); ++i)
        view.Samples[i] = std::int32_t(std::lround(20000 * std::sin(6.2831853 * double(i) / period)));
    view.SampleCount = std::int32_t(view.Samples.size());
    view.MinY = -32767;
    view.MaxY = 32767;
}

} // namespace

class ShownTest : public QObject
{
    Q_OBJECT
private slots:
    void chartShowsItsPicture_data()
    {
        QTest::addColumn<TChartSteps>("steps");
        // The highest value runs 3050, 3050, 3050, 12050, 850, 50, so the picture has to follow a
        // rise as well as a fall. The second step changes no data at all.
        QTest::newRow("live traces") << TChartSteps{
            Trace("a peak", 40, 3000),         Trace("the same again", 40, 3000), Trace("the peak moved", 90, 3000),
            Trace("a higher peak", 90, 12000), Trace("back below", 20, 800),      Trace("silence", 20, 0),
        };
        // The settings pile up on one chart, so each step is drawn with those before it still in
        // force.
        QTest::newRow("settings") << TChartSteps{
            Trace("a peak", 40, 3000),
            Redraw("Axe Y on", [](TWykres& c) { c.AxeYClick(); }),
            Redraw("pinned", [](TWykres& c) { c.FixedY = true, c.FixedMaxY = 10000; }),
            Redraw("a template", [](TWykres& c) { FillTrace(c.Wykr2Y, 100, 4000); }),
            Redraw("Common Scale", [](TWykres& c) { c.CommonScaleClick(); }),
            Redraw("Axe X off", [](TWykres& c) { c.AxeXClick(); }),
            Redraw("trace 1 hidden", [](TWykres& c) { c.SetWykr1Visible(false); }),
            Redraw("a unit", [](TWykres& c) { c.UnitY = QStringLiteral("[dB]"); }),
            Redraw("another colour", [](TWykres& c) { c.Wykr2Color = Qt::red; }),
        };
        // The mouse steps call no Redraw, so the handlers alone must bring the screen up to date.
        // The drag starts at x = 60, goes right to 200 and then back past its start to 30; the
        // release at 250 comes without a move there first.
        QTest::newRow("a selection") << TChartSteps{
            Redraw("selection mode", [](TWykres& c) { c.SelectionMode = true; }),
            {"press", [](TWykres& c) { c.MouseDown(TMouseButton::Left, TShiftFlag::Left, 60, 50); }},
            {"drag", [](TWykres& c) { c.MouseMove(TShiftFlag::Left, 200, 50); }},
            {"drag back", [](TWykres& c) { c.MouseMove(TShiftFlag::Left, 30, 50); }},
            Trace("a tick during the drag", 60, 5000),
            {"release", [](TWykres& c) { c.MouseUp(TMouseButton::Left, {}, 250, 50); }},
            Trace("a tick after it", 60, 5000),
        };
        QTest::newRow("resizes") << TChartSteps{
            Redraw("wider", [](TWykres& c) { c.resize(400, 140), c.DiscardPicture(); }),
            Trace("a tick", 70, 2000),
            Redraw("smaller", [](TWykres& c) { c.resize(200, 90), c.DiscardPicture(); }),
            Trace("the same tick", 70, 2000),
        };
    }
    void chartShowsItsPicture()
    {
        QFETCH(TChartSteps, steps);
        TWykres chart;
        chart.resize(300, 120);
        // Comes before the traces are touched: FillTrace fills only as many points as the vector
        // holds, and Wykr2Y[1] must exist.
        chart.SetNumPoints(256);
        // Puts point 64 at 64 * 15.625 = 1000 Hz.
        chart.StepX = 15.625;
        chart.AxeYVisible = false;
        chart.UnitX = QStringLiteral("[Hz]");
        chart.Wykr2Y[1] = 1.0;
        FillTrace(chart.Wykr1Y, 30, 1000);
        chart.Redraw();
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        Settle();
        // Checked before any step, so that a fault in the first picture is not blamed on a step.
        QCOMPARE(ShownPixels(chart), chart.Picture());
        for (const TChartStep& step : steps) {
            step.Do(chart);
            Settle();
            // Compared after every step, since a later, larger repaint could cover stale pixels
            // left by an earlier one.
            QVERIFY2(ShownPixels(chart) == chart.Picture(), step.Name);
        }
    }

    void waveformShowsItsPicture()
    {
        TWaveGraph view;
        view.resize(400, 120);
        FillWave(view, 100);
        view.Redraw();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Offset and zoom carry over from step to step. The last step keeps the samples and only
        // collapses the value range to zero.
        const TWaveSteps steps{
            {"the same again", [](TWaveGraph& v) { v.Redraw(); }},
            {"scrolled", [](TWaveGraph& v) { v.SetPrzesuniecie(0.1), v.Redraw(); }},
            {"zoomed in", [](TWaveGraph& v) { v.SetZoom(4), v.Redraw(); }},
            {"another wave", [](TWaveGraph& v) { FillWave(v, 37), v.Redraw(); }},
            {"past the end", [](TWaveGraph& v) { v.SetPrzesuniecie(0.99), v.Redraw(); }},
            {"nothing loaded", [](TWaveGraph& v) { v.MinY = v.MaxY = 0, v.Redraw(); }},
        };
        for (const TWaveStep& step : steps) {
            step.Do(view);
            Settle();
            QVERIFY2(ShownPixels(view) == view.Picture(), step.Name);
        }
    }
};

QTEST_MAIN(ShownTest)
#include "tst_shown.moc"
