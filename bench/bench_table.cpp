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
// maxima; To Pitch and its quantiles and voiced frames) over the same takes.
// Counters: wall and CPU seconds ("wall_s", "cpu_s"), the cores the command
// kept busy ("use": CPU / (wall x jobs), the goal at least 0.8), peak memory
// ("peak_mb", the goal "mb_goal" = 60 + 30 per job) and, on Praat's row, how
// many times longer Praat took than the run on every core ("x_slower", the
// goal at least 20). A second run with half as many jobs shows what the free
// cores do where other work shares the machine.
namespace {

constexpr int TakeCount = 200;
constexpr double TakeSeconds = 30;
constexpr int TakeRate = 44100; // Hz, as most recorders write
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

// The script: for each take of a list, what --table writes of it.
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
                 "    pitch = To Pitch: 0, 75, 600\n"
                 "    median = Get quantile: 0, 0, 0.5, \"Hertz\"\n"
                 "    low = Get quantile: 0, 0, 0.05, \"Hertz\"\n"
                 "    high = Get quantile: 0, 0, 0.95, \"Hertz\"\n"
                 "    voiced = Count voiced frames\n"
                 "    frames = Get number of frames\n"
                 "    appendInfoLine: file$, \",\", duration, \",\", alpha, \",\", hammarberg, \",\", ratio, \",\", "
                 "slope, \",\", median, \",\", low, \",\", high, \",\", voiced / frames\n"
                 "    removeObject: sound, ltas, pitch\n"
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
        command = InOwnHome({"praat", "--run", PraatScript(takes)});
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
    } else if (TableWallSeconds > 0) {
        state.counters["x_slower"] = usage.WallSeconds / TableWallSeconds;
    }
}

} // namespace

BENCHMARK(BM_Takes)->DenseRange(Table, Praat)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
