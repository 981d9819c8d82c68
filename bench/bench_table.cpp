#include "bench/ChildUsage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Many takes in one run, side by side in one benchmark run: the built
// command's --table over 200 takes of 30 s on every core, against one Praat
// script computing the same measures (To Ltas and its band levels, slope and
// maxima; To Pitch twice, its quantiles and voiced frames; CPPS, HNR, jitter
// and shimmer) over three of the same takes, its time counted per take.
// Counters: wall and CPU seconds ("wall_s", "cpu_s"), the cores the command
// kept busy ("use": CPU / (wall x jobs), the goal at least 0.8), peak memory
// ("peak_mb", the goal "mb_goal" = 60 + 30 per job) and, on Praat's row, how
// many times longer Praat would take for the 200 takes than the run on every
// core ("x_slower", the goal at least 20). A second run with half as many jobs shows what the free
// cores do where other work shares the machine.
namespace {

constexpr int TakeCount = 200;
constexpr double TakeSeconds = 30;
constexpr int TakeRate = 44100; // Hz, as most recorders write
constexpr int PraatTakes = 3;
constexpr int TableLength = 4096;

// 200 sung takes, 16-bit mono: each a held note of its own pitch (100 to
// 500 Hz) with a 5.5 Hz vibrato, breath and pauses a fifth of the time.
const std::vector<std::string>& Takes()
{
    static QTemporaryDir dir;
    static const std::vector<std::string> takes = [] {
        std::vector<std::string> paths;
        std::mt19937 noise(1);
        std::normal_distribution<double> hiss(0.0, 150.0);
        std::vector<double> period(TableLength);
        for (int i = 0; i < TableLength; ++i)
            for (int h = 1; h <= 20; ++h)
                period[std::size_t(i)] += 3000.0 / h * std::sin(2 * std::numbers::pi * h * i / TableLength);
        std::vector<short> samples(std::size_t(TakeSeconds * TakeRate));
        for (int take = 0; take < TakeCount; ++take) {
            const double hertz = 100 * std::pow(5.0, double(take) / TakeCount);
            double phase = 0;
            for (std::size_t f = 0; f < samples.size(); ++f) {
                const double t = double(f) / TakeRate;
                const bool pause = std::fmod(t, 5.0) >= 4.0;
                phase += hertz * std::pow(2.0, 0.5 / 12 * std::sin(2 * std::numbers::pi * 5.5 * t)) / TakeRate;
                phase -= std::floor(phase);
                const double voice = pause ? 0 : period[std::size_t(phase * TableLength)];
                samples[f] = static_cast<short>(std::lrint(std::clamp(voice + hiss(noise), -32768.0, 32767.0)));
            }
            paths.push_back(
                dir.filePath(QStringLiteral("take%1.wav").arg(take, 3, 10, QLatin1Char('0'))).toStdString());
            SF_INFO info{};
            info.samplerate = TakeRate;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE* file = sf_open(paths.back().c_str(), SFM_WRITE, &info);
            if (!file || sf_write_short(file, samples.data(), sf_count_t(samples.size())) != sf_count_t(samples.size()))
                qFatal("cannot write %s", paths.back().c_str());
            sf_close(file);
        }
        return paths;
    }();
    return takes;
}

// The script: for each take of a list, what --table writes of it but the
// vibrato, which Praat has no command for: the spectrum's measures, the
// pitch over every voice's range and again within the voice's own, and the
// clinic's measures as the command takes them.
std::string PraatScript(const std::vector<std::string>& takes)
{
    static QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("takes.txt")));
    QFile script(dir.filePath(QStringLiteral("takes.praat")));
    if (!list.open(QIODevice::WriteOnly) || !script.open(QIODevice::WriteOnly))
        qFatal("cannot write the Praat script");
    for (const std::string& take : takes)
        list.write((take + '\n').c_str());
    script.write(QStringLiteral("list = Read Strings from raw text file: \"%1\"\n").arg(list.fileName()).toUtf8());
    script.write("n = Get number of strings\n"
                 "for i to n\n"
                 "    selectObject: list\n"
                 "    file$ = Get string: i\n"
                 "    sound = Read from file: file$\n"
                 "    duration = Get total duration\n"
                 "    ltas = To Ltas: 15.625\n"
                 "    upper = Get mean: 1000, 5000, \"energy\"\n"
                 "    lower = Get mean: 50, 1000, \"energy\"\n"
                 "    alpha = upper - lower\n"
                 "    upper = Get maximum: 2000, 5000, \"none\"\n"
                 "    lower = Get maximum: 0, 2000, \"none\"\n"
                 "    hammarberg = lower - upper\n"
                 "    ratio = Get slope: 0, 2000, 2000, 4000, \"energy\"\n"
                 "    slope = Get slope: 0, 1000, 1000, 4000, \"energy\"\n"
                 "    selectObject: sound\n"
                 "    look = To Pitch: 0, 50, 1200\n"
                 "    q1 = Get quantile: 0, 0, 0.25, \"Hertz\"\n"
                 "    q3 = Get quantile: 0, 0, 0.75, \"Hertz\"\n"
                 "    floor = 0.75 * q1\n"
                 "    ceiling = 1.75 * q3\n"
                 "    selectObject: sound\n"
                 "    pitch = To Pitch: 0, floor, ceiling\n"
                 "    median = Get quantile: 0, 0, 0.5, \"Hertz\"\n"
                 "    low = Get quantile: 0, 0, 0.05, \"Hertz\"\n"
                 "    high = Get quantile: 0, 0, 0.95, \"Hertz\"\n"
                 "    voiced = Count voiced frames\n"
                 "    frames = Get number of frames\n"
                 "    selectObject: sound\n"
                 "    cepstrogram = To PowerCepstrogram: 60, 0.002, 5000, 50\n"
                 "    cpps = Get CPPS: \"no\", 0.01, 0.001, 60, 330, 0.05, \"parabolic\", 0.001, 0, "
                 "\"Exponential decay\", \"Robust slow\"\n"
                 "    selectObject: sound\n"
                 "    harmonicity = To Harmonicity (cc): 0.01, 75, 0.1, 1.0\n"
                 "    hnr = Get mean: 0, 0\n"
                 "    selectObject: sound\n"
                 "    pulses = To PointProcess (periodic, cc): floor, ceiling\n"
                 "    jitter = Get jitter (local): 0, 0, 0.0001, 0.02, 1.3\n"
                 "    selectObject: sound, pulses\n"
                 "    shimmer = Get shimmer (local): 0, 0, 0.0001, 0.02, 1.3, 1.6\n"
                 "    appendInfoLine: file$, \",\", duration, \",\", alpha, \",\", hammarberg, \",\", ratio, \",\", "
                 "slope, \",\", median, \",\", low, \",\", high, \",\", voiced / frames, \",\", cpps, \",\", hnr, "
                 "\",\", jitter * 100, \",\", shimmer * 100\n"
                 "    removeObject: sound, ltas, look, pitch, cepstrogram, harmonicity, pulses\n"
                 "endfor\n");
    return script.fileName().toStdString();
}

enum TTool {
    Table,     // one job per core, the default
    HalfTable, // half as many: on a machine others share, what the free cores do
    Praat,
};

double TableWallSeconds = 0; // of the command's run, for Praat's row

void BM_Takes(benchmark::State& state)
{
    const std::vector<std::string>& takes = Takes();
    const int cores = QThread::idealThreadCount();
    std::vector<std::string> command;
    const bool table = state.range(0) != Praat;
    const int jobs = state.range(0) == HalfTable ? std::max(1, cores / 2) : cores;
    if (table) {
        state.SetLabel(state.range(0) == Table ? "vorlena-ltas --table, 200 takes of 30 s"
                                               : "the same, --jobs cores/2");
        static QTemporaryDir out;
        command = {VORLENA_LTAS, "--jobs", std::to_string(jobs), "--table",
                   out.filePath(QStringLiteral("takes.csv")).toStdString()};
        command.insert(command.end(), takes.begin(), takes.end());
    } else {
        state.SetLabel("one Praat script, the same takes");
        if (QStandardPaths::findExecutable(QStringLiteral("praat")).isEmpty()) {
            state.SkipWithError("praat is not installed");
            return;
        }
        // Praat takes minutes a take, mostly for CPPS ("Robust slow"), so it
        // runs over a few takes spread over the pitches and its time is
        // counted per take.
        std::vector<std::string> some;
        for (int i = 0; i < PraatTakes; ++i)
            some.push_back(takes[std::size_t(i * (TakeCount - 1) / (PraatTakes - 1))]);
        command = InOwnHome({"praat", "--run", PraatScript(some)});
    }
    const std::optional<TChildUsage> run = RunEachIteration(state, command, &TChildUsage::WallSeconds);
    if (!run)
        return;
    const TChildUsage& usage = *run;
    state.counters["wall_s"] = usage.WallSeconds;
    state.counters["cpu_s"] = usage.CpuSeconds;
    state.counters["peak_mb"] = usage.PeakMegabytes;
    if (table) {
        if (state.range(0) == Table)
            TableWallSeconds = usage.WallSeconds;
        state.counters["jobs"] = jobs;
        state.counters["use"] = usage.CpuSeconds / (usage.WallSeconds * jobs);
        state.counters["mb_goal"] = 60.0 + 30.0 * std::min(jobs, TakeCount);
    } else {
        state.counters["takes"] = PraatTakes;
        state.counters["s_per_take"] = usage.WallSeconds / PraatTakes;
        if (TableWallSeconds > 0)
            state.counters["x_slower"] = usage.WallSeconds / PraatTakes * TakeCount / TableWallSeconds;
    }
}

} // namespace

BENCHMARK(BM_Takes)->DenseRange(Table, Praat)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
