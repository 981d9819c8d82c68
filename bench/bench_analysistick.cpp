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

#include <cmath>
#include <vector>

namespace {

// A voiced-like block: harmonics of `pitch` (Hz) with falling strength.
TLiveBlock::TSamples VoiceBlock(double pitch)
{
    TLiveBlock::TSamples block;
    for (std::size_t n = 0; n < block.size(); ++n) {
        double value = 0;
        for (int harmonic = 1; harmonic <= 12; ++harmonic)
            value += 6000.0 / harmonic * std::sin(2 * M_PI * pitch * harmonic * double(n) / 16000.0);
        block[n] = static_cast<qint16>(std::lround(value * 0.5));
    }
    return block;
}

// Ticks over blocks that follow one another in turn, one published before
// each tick: with two every tick draws anew. A single block is published
// once, so every tick after the first finds nothing new and repeats the
// last picture.
void RunTicks(benchmark::State& state, const std::vector<TLiveBlock::TSamples>& blocks)
{
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop(); // the benchmark runs the ticks itself
    Calibrating = false; // past the calibration: every tick redraws
    NoiseLevel = 0;
    LiveBlock.Publish(blocks.front());
    std::size_t next = 0;
    for (auto _ : state) {
        if (blocks.size() > 1) {
            LiveBlock.Publish(blocks[next]);
            next = (next + 1) % blocks.size();
        }
        form.Timer2Timer();
        benchmark::DoNotOptimize(form.Wykres1->Picture().constBits());
    }
}

// A new block at every tick, as a changing voice hands one over.
void BM_AnalysisTick(benchmark::State& state)
{
    RunTicks(state, {VoiceBlock(150.0), VoiceBlock(155.0)});
}

// No new block, as about three ticks in four see between two blocks.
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
