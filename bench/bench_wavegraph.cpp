#include "WaveGraph/WaveGraph.h"
#include "testsupport/WavFixture.h"

#include "bench/WidgetBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

constexpr int SampleRate = 16000; // samples per second
constexpr int HourSamples = 3600 * SampleRate;

// A 440 Hz tone, so that the polyline crosses many rows.
QByteArray Tone(int count)
{
    QByteArray data(qsizetype(count) * 2, '\0');
    for (int i = 0; i < count; ++i)
        qToLittleEndian(std::int16_t(std::lround(20000 * std::sin(i * 2 * M_PI * 440 / SampleRate))),
                        data.data() + 2 * qsizetype(i));
    return data;
}

// One hour of mono 16-bit sound at 16 kHz (about 115 MB), written once into
// a temporary folder; both load benchmarks read it from the page cache.
const QString& HourFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString name = dir.filePath(QStringLiteral("16000-1-16-hour.wav"));
        if (!TWavFixture().rate(SampleRate).data(Tone(HourSamples)).WriteTo(name))
            qFatal("cannot write %s", qPrintable(name));
        return name;
    }();
    return path;
}

// The reference: the file's bytes read into a new buffer of their size.
void BM_ReadHourFileBytes(benchmark::State& state)
{
    const QString& path = HourFile();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("cannot open");
            break;
        }
        const qint64 size = file.size();
        std::unique_ptr<char[]> bytes(new char[std::size_t(size)]);
        const qint64 done = file.read(bytes.get(), size);
        benchmark::DoNotOptimize(bytes.get());
        benchmark::ClobberMemory();
        if (done != size)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * (TRiffHeader::Size + 2 * std::int64_t(HourSamples)));
}

void BM_LoadHourFile(benchmark::State& state)
{
    const QString& path = HourFile();
    for (auto _ : state) {
        TWaveGraph view;
        benchmark::DoNotOptimize(view.LoadFromFile(path));
        if (view.SampleCount != HourSamples)
            state.SkipWithError("wrong sample count");
    }
    state.SetBytesProcessed(state.iterations() * (TRiffHeader::Size + 2 * std::int64_t(HourSamples)));
}

// One redraw of the main window's view at zoom 1: 513 polyline points, 9
// ticks and labels, the frame and the unit label, finished into the picture.
void BM_Redraw780x116(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("16000-1-16.wav"));
    TWavFixture().rate(SampleRate).data(Tone(10 * SampleRate)).WriteTo(path);
    TWaveGraph view;
    view.resize(780, 116);
    view.LoadFromFile(path);
    view.SetZoom(1.0);
    view.SetPrzesuniecie(0.25);
    for (auto _ : state) {
        view.Redraw();
        benchmark::DoNotOptimize(view.Picture().constBits());
    }
}

} // namespace

BENCHMARK(BM_ReadHourFileBytes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadHourFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Redraw780x116)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks<QApplication>(argc, argv);
}
