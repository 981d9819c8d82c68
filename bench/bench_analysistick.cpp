// One whole analysis tick of the main window as the program runs it: the
// captured block copied under its lock, the transform, 255 weighted
// amplitudes, the gate's PeakY, the status text and the Redraw of the chart
// at its designed size of 693 x 126.
#include "LineIn/LineIn.h"
#include "Wykres/Wykres.h"
#include "app/MainWindow.h"
#include "desktop/Application.h"

#include "bench/WidgetBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// A voiced-like block: harmonics of `pitch` (Hz) with falling strength.
std::vector<qint16> VoiceBlock(double pitch)
{
    std::vector<qint16> block(LineInSamples.size());
    for (std::size_t n = 0; n < block.size(); ++n) {
        double value = 0;
        for (int harmonic = 1; harmonic <= 12; ++harmonic)
            value += 6000.0 / harmonic * std::sin(2 * M_PI * pitch * harmonic * double(n) / 16000.0);
        block[n] = static_cast<qint16>(std::lround(value * 0.5));
    }
    return block;
}

void Publish(const std::vector<qint16>& block)
{
    std::lock_guard lock(LineInLock);
    std::copy(block.begin(), block.end(), LineInSamples.begin());
}

// Ticks over blocks that follow one another in turn: with one block every
// tick repeats the last one's picture, with two every tick draws anew.
void RunTicks(benchmark::State& state, const std::vector<std::vector<qint16>>& blocks)
{
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop(); // the benchmark runs the ticks itself
    Calibrating = false; // past the calibration: every tick redraws
    NoiseLevel = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        Publish(blocks[next]);
        next = (next + 1) % blocks.size();
        form.Timer2Timer();
        benchmark::DoNotOptimize(form.Wykres1->Picture().constBits());
    }
}

// A new block at every tick, as a changing voice hands one over.
void BM_AnalysisTick(benchmark::State& state)
{
    RunTicks(state, {VoiceBlock(150.0), VoiceBlock(155.0)});
}

// The same block again, as about three ticks in four see between two blocks.
void BM_AnalysisTickSameBlock(benchmark::State& state)
{
    RunTicks(state, {VoiceBlock(150.0)});
}

} // namespace

BENCHMARK(BM_AnalysisTick)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalysisTickSameBlock)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // No sound server: the capture then leaves the published block alone.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vorlena-bench");
    return RunWidgetBenchmarks<TApplication>(argc, argv);
}
