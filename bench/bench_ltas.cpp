#include "Ltas/BlockReader.h"
#include "Ltas/BlockSpectrum.h"
#include "Ltas/LtasAverage.h"
#include "Ltas/SoundFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <vector>

// vorlena-ltas's rate against only reading the same file: the "audio_x"
// counter is seconds of audio handled per second (times real time).
namespace {

constexpr double FileSeconds = 600; // ten minutes per file

struct TFormat
{
    const char* Name;
    int Format;
    int Rate;
    int Channels;
};
constexpr TFormat Formats[] = {
    {"16000-1-16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1},
    {"44100-2-16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
    {"48000-1-16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1},
};

// A sung vowel: 220 Hz and its harmonics, with a little noise; written once
// per format into a temporary folder and read from the page cache.
QString FileOf(const TFormat& format)
{
    static QTemporaryDir dir;
    static std::map<const TFormat*, QString> paths;
    auto [entry, made] = paths.try_emplace(&format, dir.filePath(QString::fromLatin1(format.Name)));
    if (!made)
        return entry->second;
    SF_INFO info{};
    info.samplerate = format.Rate;
    info.channels = format.Channels;
    info.format = format.Format;
    SNDFILE* file = sf_open(QFile::encodeName(entry->second).constData(), SFM_WRITE, &info);
    if (!file)
        qFatal("cannot write %s", format.Name);
    std::mt19937 noise(1);
    std::normal_distribution<double> hiss(0.0, 200.0);
    const auto frames = static_cast<sf_count_t>(FileSeconds * format.Rate);
    std::vector<short> chunk;
    for (sf_count_t start = 0; start < frames; start += format.Rate) {
        chunk.clear();
        for (sf_count_t f = start; f < std::min(frames, start + format.Rate); ++f) {
            const double t = double(f) / format.Rate;
            double value = hiss(noise);
            for (int h = 1; h <= 12; ++h)
                value += 2000.0 / h * std::sin(2 * std::numbers::pi * 220 * h * t);
            for (int c = 0; c < format.Channels; ++c)
                chunk.push_back(static_cast<short>(std::lrint(value)));
        }
        sf_writef_short(file, chunk.data(), sf_count_t(chunk.size()) / format.Channels);
    }
    sf_close(file);
    return entry->second;
}

void SetRate(benchmark::State& state)
{
    state.counters["audio_x"] =
        benchmark::Counter(FileSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The reference: decoding the file and mixing it to mono, nothing more.
void BM_ReadFile(benchmark::State& state)
{
    const TFormat& format = Formats[state.range(0)];
    const QString path = FileOf(format);
    state.SetLabel(format.Name);
    std::vector<float> mono;
    for (auto _ : state) {
        TSoundFile file(path);
        while (file.ReadMono(mono, 65536) > 0)
            benchmark::DoNotOptimize(mono.data());
    }
    SetRate(state);
}

// The command's work: decoding, conversion to 16 kHz, a transform per
// block, weights, gate and average (0 .. 4000 Hz, the default gate from the
// recording's levels and average power).
void BM_Ltas(benchmark::State& state)
{
    const TFormat& format = Formats[state.range(0)];
    const QString path = FileOf(format);
    state.SetLabel(format.Name);
    for (auto _ : state) {
        TBlockReader reader(path, 0.0, std::nullopt);
        TLtasAverage average(256, TLtasGate{});
        TChartSpectrum chart;
        reader.ReadBlocks([&](std::span<const double, TBlockReader::BlockLength> block) { average.AddSpectrum(chart.Of(block)); });
        average.Finish();
        benchmark::DoNotOptimize(average.Mean());
    }
    SetRate(state);
}

} // namespace

BENCHMARK(BM_ReadFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ltas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
