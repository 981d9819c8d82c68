#include "Ltas/BlockReader.h"
#include "Ltas/RecordingAnalysis.h"
#include "Ltas/SoundFile.h"
#include "VoiceAnalysis/BlockSpectrum.h"
#include "VoiceAnalysis/LtasAverage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

// vorlena-ltas's rate against only reading the same file: the "audio_x"
// counter is seconds of audio handled per second (times real time). And, side
// by side in one run, the command on an hour of 44.1 kHz stereo with
// --measures and --pitch-csv against `sox FILE -n stat` and Praat's To Ltas
// and To Pitch (its first look and its second within the voice's range, as
// the command does) on the same file: each run's CPU seconds ("cpu_s") and
// peak resident memory ("peak_mb"), run once each (the goal: at most 4 times
// sox's CPU and 60 MB, at least 5 times less CPU than Praat).
extern char** environ;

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
    state.counters["audio_x"] = benchmark::Counter(FileSeconds * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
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

// The live chart's average: decoding, conversion to 16 kHz, a transform
// per block, weights, gate and average (0 .. 4000 Hz, the default gate from
// the recording's levels and average power).
void BM_ChartLtas(benchmark::State& state)
{
    const TFormat& format = Formats[state.range(0)];
    const QString path = FileOf(format);
    state.SetLabel(format.Name);
    for (auto _ : state) {
        TBlockReader reader(path, 0.0, std::nullopt);
        TLtasAverage average(256, TLtasGate{});
        TChartSpectrum chart;
        reader.ReadBlocks(
            [&](std::span<const double, TBlockReader::BlockLength> block) { average.AddSpectrum(chart.Of(block)); });
        average.Finish();
        benchmark::DoNotOptimize(average.Mean());
    }
    SetRate(state);
}

// The command's default work: the tapered windows' average and the voice
// measures, the pitch's first look from the same reading and its second
// look from another.
void BM_Ltas(benchmark::State& state)
{
    const TFormat& format = Formats[state.range(0)];
    const QString path = FileOf(format);
    state.SetLabel(format.Name);
    TLtasOptions options;
    options.MeasuresPath = QStringLiteral("-");
    for (auto _ : state)
        benchmark::DoNotOptimize(TRecordingAnalysis::Of(path, options).Measures);
    SetRate(state);
}

constexpr double HourSeconds = 3600;
constexpr int HourRate = 44100;

// An hour of a sung vowel at 44.1 kHz in stereo: 220 Hz with a vibrato of
// half a semitone and formant-shaped harmonics, with a little noise, read
// from a table of one period so that writing it takes seconds.
QString HourFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("hour-44100-2-16.wav"));
        constexpr int tableLength = 4096;
        std::vector<double> period(tableLength);
        for (int h = 1; h <= 40; ++h) {
            const double hertz = 220.0 * h;
            // Formants near 700, 1200 and 2900 Hz over a falling source.
            const double formants = 1 + 8 / (1 + std::pow((hertz - 700) / 150, 2))
                + 4 / (1 + std::pow((hertz - 1200) / 150, 2)) + 3 / (1 + std::pow((hertz - 2900) / 250, 2));
            for (int i = 0; i < tableLength; ++i)
                period[std::size_t(i)] += 1500.0 / h * formants * std::sin(2 * std::numbers::pi * h * i / tableLength);
        }
        SF_INFO info{};
        info.samplerate = HourRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* sound = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
        if (!sound)
            qFatal("cannot write %s", qPrintable(file));
        std::mt19937 noise(1);
        std::normal_distribution<double> hiss(0.0, 30.0);
        std::vector<short> chunk;
        double phase = 0;
        const auto frames = static_cast<sf_count_t>(HourSeconds * HourRate);
        for (sf_count_t start = 0; start < frames; start += HourRate) {
            chunk.clear();
            for (sf_count_t f = start; f < std::min(frames, start + HourRate); ++f) {
                const double t = double(f) / HourRate;
                phase += 220 * std::pow(2.0, 0.5 / 12 * std::sin(2 * std::numbers::pi * 5.5 * t)) / HourRate;
                phase -= std::floor(phase);
                const short value = static_cast<short>(
                    std::lrint(std::clamp(period[std::size_t(phase * tableLength)] + hiss(noise), -32768.0, 32767.0)));
                chunk.push_back(value);
                chunk.push_back(value);
            }
            sf_writef_short(sound, chunk.data(), sf_count_t(chunk.size()) / 2);
        }
        sf_close(sound);
        return file;
    }();
    return path;
}

struct TChildUsage
{
    double CpuSeconds = 0;
    double PeakMegabytes = 0;
};

// Runs `arguments` (the program first, looked for on PATH) with its output
// thrown away, and returns its CPU time and peak memory; nothing when it
// cannot start or fails.
std::optional<TChildUsage> RunMeasured(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return TChildUsage{seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) / 1024};
}

// A folder for the runs' scripts and outputs.
const QTemporaryDir& WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Praat's LTAS of the whole sound, as the peer tests take it, and its pitch
// as the command takes it: a first look over 50 .. 1200 Hz, then within
// the voice's quartiles.
std::string PraatScript()
{
    const QString path = WorkDir().filePath(QStringLiteral("ltas.praat"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)
        || script.write("form Ltas\n    sentence In\nendform\nsound = Read from file: in$\nTo Ltas: 15.625\n"
                        "selectObject: sound\nTo Pitch: 0, 50, 1200\nq1 = Get quantile: 0, 0, 0.25, \"Hertz\"\n"
                        "q3 = Get quantile: 0, 0, 0.75, \"Hertz\"\nselectObject: sound\n"
                        "To Pitch: 0, 0.75 * q1, 1.75 * q3\n")
            < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path.toStdString();
}

enum THourTool {
    Measures,
    SoxStat,
    PraatLtas,
};

void BM_Hour(benchmark::State& state)
{
    const std::string file = HourFile().toStdString();
    std::vector<std::string> command;
    switch (state.range(0)) {
    case Measures:
        state.SetLabel("vorlena-ltas --measures --pitch-csv");
        command = {VORLENA_LTAS,
                   "--measures",
                   "-",
                   "--pitch-csv",
                   WorkDir().filePath(QStringLiteral("pitch.csv")).toStdString(),
                   file};
        break;
    case SoxStat:
        state.SetLabel("sox FILE -n stat");
        command = {"sox", file, "-n", "stat"};
        break;
    case PraatLtas:
        state.SetLabel("praat To Ltas: 15.625, To Pitch twice");
        command = {"praat", "--run", PraatScript(), file};
        break;
    }
    if (QStandardPaths::findExecutable(QString::fromStdString(command[0])).isEmpty()) {
        state.SkipWithError((command[0] + " is not installed").c_str());
        return;
    }
    TChildUsage usage;
    for (auto _ : state) {
        const std::optional<TChildUsage> run = RunMeasured(command);
        if (!run) {
            state.SkipWithError((command[0] + " failed").c_str());
            return;
        }
        usage = *run;
        state.SetIterationTime(usage.CpuSeconds);
    }
    state.counters["cpu_s"] = usage.CpuSeconds;
    state.counters["peak_mb"] = usage.PeakMegabytes;
}

} // namespace

BENCHMARK(BM_Hour)->DenseRange(Measures, PraatLtas)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartLtas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ltas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
