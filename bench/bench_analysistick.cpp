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
#include <mutex>

namespace {

// A voiced-like block: harmonics of 150 Hz with falling strength.
void PublishVoiceBlock()
{
    std::lock_guard lock(LineInLock);
    for (std::size_t n = 0; n < LineInSamples.size(); ++n) {
        double value = 0;
        for (int harmonic = 1; harmonic <= 12; ++harmonic)
            value += 6000.0 / harmonic * std::sin(2 * M_PI * 150.0 * harmonic * double(n) / 16000.0);
        LineInSamples[n] = static_cast<qint16>(std::lround(value * 0.5));
    }
}

void BM_AnalysisTick(benchmark::State& state)
{
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop(); // the benchmark runs the ticks itself
    Calibrating = false;  // past the calibration: every tick draws
    NoiseLevel = 0;
    PublishVoiceBlock();
    for (auto _ : state) {
        form.Timer2Timer();
        benchmark::DoNotOptimize(form.Wykres1->Picture().constBits());
    }
}

} // namespace

BENCHMARK(BM_AnalysisTick)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // No sound server: the capture then leaves the published block alone.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vorlena-bench");
    return RunWidgetBenchmarks<TApplication>(argc, argv);
}
