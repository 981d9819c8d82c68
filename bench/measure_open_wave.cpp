// Resident memory of the running program over many "Open Wave..." commands,
// as a user gives them: the built program in a window on a private X
// server with a private sound server whose microphone hears a voice, "File",
// "Open Wave...", the path typed into the file dialog, Return, the waveform
// drawn; again and again. The first opens fill what is filled once (fonts,
// icons, the dialog's code paths, malloc's arenas), so growth is taken from
// the open named by --from to the last one, and per open as the slope of a
// least-squares line through every open from there on, which a single
// figure's malloc noise moves little. Each run starts fresh servers and a
// fresh program; every run is printed, then the one of median growth.
//     measure_open_wave [--opens 75] [--from 15] [--runs 1]
//                       [--server pulseaudio|pipewire] [--program PATH]
#include "app/tests/ProgramDriver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int CalibrationMs = 2000; // ms: the noise measurement after start-up, with margin
constexpr int SettleMs = 200;       // ms after an open for the read and the drawing to finish

struct RunResult
{
    qint64 FromKiB = 0; // resident memory after the open named by --from
    qint64 LastKiB = 0; // after the last open
    double SlopeKiBPerOpen = 0;
    double SecondsPerOpen = 0;
};

// Slope of the least-squares line through (i, values[i]).
double Slope(const std::vector<qint64>& values)
{
    const double n = double(values.size());
    if (n < 2)
        return 0;
    double sumX = 0;
    double sumY = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sumX += double(i);
        sumY += double(values[i]);
    }
    const double meanX = sumX / n;
    const double meanY = sumY / n;
    double covariance = 0;
    double variance = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        covariance += (double(i) - meanX) * (double(values[i]) - meanY);
        variance += (double(i) - meanX) * (double(i) - meanX);
    }
    return covariance / variance;
}

void Print(const char* label, int from, int opens, const RunResult& result)
{
    std::printf("%-8s resident after open %d: %.2f MiB, after open %d: %.2f MiB, growth %+lld KiB"
                " (%+.1f KiB per open), %.2f s per open\n",
                label, from, double(result.FromKiB) / 1024.0, opens, double(result.LastKiB) / 1024.0,
                static_cast<long long>(result.LastKiB - result.FromKiB), result.SlopeKiBPerOpen, result.SecondsPerOpen);
    std::fflush(stdout);
}

std::optional<RunResult> MeasureOnce(const QString& programPath, TestSoundServer::Kind server, const QString& wave,
                                     int from, int opens)
{
    TProgramSession session(programPath, {.Microphone = VoiceLike(), .Server = server});
    if (!session.Start()) {
        std::fprintf(stderr, "measure_open_wave: %s\n", qPrintable(session.ErrorString()));
        return std::nullopt;
    }
    TDriver& driver = session.Driver();
    TProgram& program = session.Program();
    driver.Pause(CalibrationMs);
    std::vector<qint64> resident;
    QElapsedTimer clock;
    clock.start();
    for (int open = 1; open <= opens; ++open) {
        if (!driver.OpenWave(wave) || !driver.SettlesWithoutBox()) {
            std::fprintf(stderr, "measure_open_wave: open %d did not end with the file shown\n", open);
            return std::nullopt;
        }
        driver.Pause(SettleMs);
        if (open >= from)
            resident.push_back(program.ResidentKiB());
    }
    RunResult result;
    result.SecondsPerOpen = double(clock.elapsed()) / 1000.0 / opens;
    session.Microphone().Stop();
    if (resident.empty() || resident.front() <= 0 || !program.IsRunning()) {
        std::fprintf(stderr, "measure_open_wave: the program ended or its memory could not be read\n");
        return std::nullopt;
    }
    result.FromKiB = resident.front();
    result.LastKiB = resident.back();
    result.SlopeKiBPerOpen = Slope(resident);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Resident memory of the program over many \"Open Wave...\""));
    parser.addHelpOption();
    const QCommandLineOption opensOption(QStringLiteral("opens"), QStringLiteral("Opens per run."),
                                         QStringLiteral("count"), QStringLiteral("75"));
    const QCommandLineOption fromOption(QStringLiteral("from"), QStringLiteral("The open growth is counted from."),
                                        QStringLiteral("open"), QStringLiteral("15"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs."), QStringLiteral("count"),
                                        QStringLiteral("1"));
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("The program to measure."),
                                           QStringLiteral("path"), QStringLiteral(VORLENA_PROGRAM));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Sound server: pulseaudio or pipewire."),
                                          QStringLiteral("server"), QStringLiteral("pulseaudio"));
    parser.addOptions({opensOption, fromOption, runsOption, serverOption, programOption});
    parser.process(application);
    const int opens = std::max(2, parser.value(opensOption).toInt());
    const int from = std::clamp(parser.value(fromOption).toInt(), 1, opens);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const std::optional<TestSoundServer::Kind> named = TestSoundServer::KindNamed(parser.value(serverOption));
    if (!named) {
        std::fprintf(stderr, "unknown sound server: %s\n", qPrintable(parser.value(serverOption)));
        return 2;
    }
    const TestSoundServer::Kind server = *named;

    const QTemporaryDir files;
    const QString wave = files.filePath(QStringLiteral("16000-1-16.wav"));
    if (!WriteMonoTone(wave, 3)) {
        std::fprintf(stderr, "measure_open_wave: cannot write %s\n", qPrintable(wave));
        return 1;
    }
    std::vector<RunResult> results;
    for (int run = 0; run < runs; ++run) {
        const auto result = MeasureOnce(parser.value(programOption), server, wave, from, opens);
        if (!result)
            return 1;
        Print(qPrintable(QStringLiteral("run %1").arg(run + 1)), from, opens, *result);
        results.push_back(*result);
    }
    std::sort(results.begin(), results.end(),
              [](const RunResult& a, const RunResult& b) { return a.LastKiB - a.FromKiB < b.LastKiB - b.FromKiB; });
    Print("median", from, opens, results[results.size() / 2]);
    return 0;
}
