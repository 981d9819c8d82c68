// The running program's cost as a user sees it: the built program in a real
// window on a private X server, measured from /proc over a span after its
// start-up calibration, while the frames it puts on the screen are counted
// with XDamage. Two cases:
//   live     a private PulseAudio whose microphone plays a 1000 Hz tone;
//   silent   no sound server at all: the drawing path alone.
// Each case runs several times, each with fresh servers and a fresh
// program, and the run with the lowest CPU use is reported with the others.
//     measure_program [--seconds 20] [--runs 3] [--case live|silent|both] [--program PATH]
#include "DamageCounter.h"
#include "testsupport/testsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int CalibrationSeconds = 3; // the program's noise measurement and start-up, with margin
constexpr std::chrono::milliseconds WindowTimeout(10000);

struct RunResult
{
    double CpuPercent = 0; // of one core
    double FramesPerSecond = 0;
    double CpuMsPerFrame = 0;
    double ResidentMiB = 0;
};

void Print(const char* label, const RunResult& result)
{
    std::printf("%-8s CPU %5.2f %% of one core  frames %5.1f /s  CPU per frame %.3f ms  resident %.1f MiB\n", label,
                result.CpuPercent, result.FramesPerSecond, result.CpuMsPerFrame, result.ResidentMiB);
    std::fflush(stdout);
}

// One run of the program: starts it in `environment` on `x`, waits until
// its window is shown (and, with a microphone, until it records, then
// starts the tone), lets the calibration pass and measures for `seconds`.
std::optional<RunResult> MeasureOnce(const QString& programPath, const QProcessEnvironment& environment,
                                     const TestXvfb& x, TestPulseAudio* audio, int seconds)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(programPath, {});
    DamageCounter frames;
    if (!program.waitForStarted() || !frames.Watch(x.Display().toStdString(), long(program.processId()), WindowTimeout)) {
        std::fprintf(stderr, "the program did not show its window: %s\n", frames.Error().c_str());
        StopProcess(program);
        return std::nullopt;
    }
    std::unique_ptr<TestPipeWriter> microphone;
    if (audio != nullptr) {
        microphone = std::make_unique<TestPipeWriter>(audio->FifoPath(), TestPipeWriter::Sine(1000, 10000));
        if (!audio->WaitForRecordingStreams(1, 5000) || !microphone->Start()) {
            std::fprintf(stderr, "the program did not start recording\n");
            StopProcess(program);
            return std::nullopt;
        }
    }
    QThread::sleep(CalibrationSeconds);

    const auto before = ReadProcessUsage(program.processId());
    const long frameCount = frames.Count(std::chrono::seconds(seconds));
    const auto after = ReadProcessUsage(program.processId());
    if (microphone)
        microphone->Stop();
    const bool stopped = StopProcess(program);
    if (!before || !after || !stopped) {
        std::fprintf(stderr, "the program ended early or did not stop\n");
        return std::nullopt;
    }
    const double cpuSeconds = after->CpuSeconds - before->CpuSeconds;
    RunResult result;
    result.CpuPercent = 100.0 * cpuSeconds / seconds;
    result.FramesPerSecond = double(frameCount) / seconds;
    result.CpuMsPerFrame = frameCount > 0 ? 1000.0 * cpuSeconds / double(frameCount) : 0.0;
    result.ResidentMiB = double(after->ResidentKiB) / 1024.0;
    return result;
}

// One case with fresh servers per run; prints every run and the lowest.
bool MeasureCase(const QString& name, const QString& programPath, int seconds, int runs)
{
    std::vector<RunResult> results;
    for (int run = 0; run < runs; ++run) {
        TestXvfb x;
        if (!x.Start()) {
            std::fprintf(stderr, "X server: %s\n", qPrintable(x.ErrorString()));
            return false;
        }
        QProcessEnvironment environment = x.Environment();
        std::optional<RunResult> result;
        if (name == QLatin1String("live")) {
            TestPulseAudio audio;
            if (!audio.Start()) {
                std::fprintf(stderr, "sound server: %s\n", qPrintable(audio.ErrorString()));
                return false;
            }
            audio.AddTo(environment);
            result = MeasureOnce(programPath, environment, x, &audio, seconds);
        } else {
            const TestNoSoundServer noServer;
            noServer.AddTo(environment);
            result = MeasureOnce(programPath, environment, x, nullptr, seconds);
        }
        if (!result)
            return false;
        Print(qPrintable(QStringLiteral("%1 %2").arg(name).arg(run + 1)), *result);
        results.push_back(*result);
    }
    const auto lowest = std::min_element(results.begin(), results.end(), [](const RunResult& a, const RunResult& b) {
        return a.CpuPercent < b.CpuPercent;
    });
    Print(qPrintable(name + QStringLiteral(" min")), *lowest);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("CPU use, frames drawn and memory of the running program"));
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Span of one run."),
                                           QStringLiteral("seconds"), QStringLiteral("20"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per case."),
                                        QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("live, silent or both."),
                                        QStringLiteral("case"), QStringLiteral("both"));
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("The program to measure."),
                                           QStringLiteral("path"), QStringLiteral(VORLENA_PROGRAM));
    parser.addOptions({secondsOption, runsOption, caseOption, programOption});
    parser.process(application);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString which = parser.value(caseOption);
    const QString programPath = parser.value(programOption);

    for (const QString name : {QStringLiteral("live"), QStringLiteral("silent")}) {
        if ((which == name || which == QLatin1String("both")) && !MeasureCase(name, programPath, seconds, runs))
            return 1;
    }
    return 0;
}
