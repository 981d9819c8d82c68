#include "Spectrum/SpectrumAnalysis.h"
#include "Wykres/SpectrumChartLook.h"
#include "Wykres/Wykres.h"

#include "bench/WidgetBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>

namespace {

constexpr int ChartWidth = 693, ChartHeight = 126; // pixels, as in the main window
constexpr int Bins = SpectrumAnalysis::WidePoints; // the "8000 Hz" mode
constexpr double HertzPerBin = SpectrumAnalysis::HertzPerPoint;

// The chart as the main window sets it up, with a voiced-like spectrum
// (harmonics of 150 Hz over a falling floor) live and a shifted copy as the
// template, so that both polylines cross many rows.
void SetUp(TWykres& chart)
{
    chart.resize(ChartWidth, ChartHeight);
    chart.SetIntegerX(true);
    chart.SetNumPoints(Bins);
    StyleSpectrumChart(chart, SpectrumAnalysis::HertzPerPoint);
    chart.FixedMaxY = 10000.0;
    for (int i = 1; i < Bins; ++i) {
        const double hertz = i * HertzPerBin;
        const double harmonic = std::exp(-std::pow(std::remainder(hertz, 150.0) / 20.0, 2));
        chart.Wykr1Y[i] = 20000.0 * harmonic * std::exp(-hertz / 2000.0) + 300.0 * ((i * 7919) % 13);
        chart.Wykr2Y[i] = 0.8 * chart.Wykr1Y[(i + 3) % Bins];
    }
}

// The reference: the picture filled black, as every redraw begins.
void BM_Fill693x126(benchmark::State& state)
{
    TWykres chart;
    SetUp(chart);
    chart.Redraw();
    for (auto _ : state) {
        chart.Clear();
        benchmark::DoNotOptimize(chart.Picture().constBits());
    }
}

// One redraw: fill, ranges, 11 ticks with labels, frame, unit, two 512-point
// polylines, finished into the picture (text drawing flushed). One live value
// changes before each, as a new block changes them, so every redraw draws.
void RedrawChanging(benchmark::State& state, TWykres& chart)
{
    const double last = chart.Wykr1Y[Bins - 1];
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        chart.Wykr1Y[Bins - 1] = odd ? last + 1 : last;
        chart.Redraw();
        benchmark::DoNotOptimize(chart.Picture().constBits());
    }
}

void BM_Redraw693x126(benchmark::State& state)
{
    TWykres chart;
    SetUp(chart);
    RedrawChanging(state, chart);
}

// BM_Redraw693x126 with the chart shown in its window, as in the program:
// each redraw also compares what it wrote with what the window shows and
// repaints the part that changed.
void BM_ShownRedraw693x126(benchmark::State& state)
{
    TWykres chart;
    SetUp(chart);
    chart.show();
    chart.Redraw();
    QCoreApplication::processEvents();
    RedrawChanging(state, chart);
}

// A redraw with nothing changed since the last, as most ticks between two
// captured blocks are: it recognises the picture it would draw and draws
// nothing.
void BM_UnchangedRedraw693x126(benchmark::State& state)
{
    TWykres chart;
    SetUp(chart);
    chart.Redraw();
    for (auto _ : state) {
        chart.Redraw();
        benchmark::DoNotOptimize(chart.Picture().constBits());
    }
}

} // namespace

BENCHMARK(BM_Fill693x126)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_Redraw693x126)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShownRedraw693x126)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_UnchangedRedraw693x126)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks<QApplication>(argc, argv);
}
