/*
 * Measures what a program costs while it runs on an X server of its own: CPU time, frames drawn
 * and resident memory over a fixed span, for one named kind of sound. MeasureCase turns the name
 * into a sample function, or leaves it empty, and gives each run a new X server and a matching
 * sound set-up. MeasureOnce then starts the program, feeds it the sound, waits out the calibration
 * and takes the difference between two readings of process usage. The run with the least CPU is
 * printed once more at the end.
 */
#include "ProgramCost.h"

#include "ProgramRun.h"

#ifdef VORLENA_SPOKEN_CASE
#include "Ltas/BlockReader.h"
#include "Ltas/LtasError.h"
#endif

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace ProgramRun;

namespace {

constexpr double VibratoRate = 5;   // Hz
constexpr double VibratoDepth = 30; // Hz either way

// The tone with its pitch swinging as VibratoRate and VibratoDepth say:
// the phase is the integral of ToneFrequency + VibratoDepth cos(2 pi VibratoRate t).
qint16 ToneWithVibrato(qint64 index)
{
    const double t = double(index) / SampleRate;
    // Integrating the swing divides its depth by its rate, so the phase strays by at most 30 / 5 =
    // 6 radians while the pitch moves between 970 and 1030 Hz.
    const double phase = TwoPi * ToneFrequency * t + VibratoDepth / VibratoRate * std::sin(TwoPi * VibratoRate * t);
    return qint16(std::lround(ToneAmplitude * std::sin(phase)));
}

// What espeak-ng says in the spoken case: about twelve seconds of speech.
constexpr const char* SpokenText =
    "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore. "
    "How much wood would a woodchuck chuck, if a woodchuck could chuck wood? "
    "Peter Piper picked a peck of pickled peppers.";

// espeak-ng's recording of SpokenText at the capture format; empty, with
// `why` said, where espeak-ng or the reader is missing.
std::vector<qint16> SpokenRecording(QString& why)
{
#ifdef VORLENA_SPOKEN_CASE
    // Looked up first so that a missing program is told apart from one that ran and failed.
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()) {
        why = QStringLiteral("espeak-ng is not installed (Debian package espeak-ng)");
        return {};
    }
    // Deletes the folder with the recording on every return, so the samples have to be read into
    // memory before then.
    const QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("spoken.wav"));
    if (QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), path, QString::fromLatin1(SpokenText)})
        != 0) {
        why = QStringLiteral("espeak-ng failed");
        return {};
    }
    std::vector<qint16> samples;
    try {
        TBlockReader reader(path, 0, std::nullopt);
        reader.ReadBlocks([&samples](std::span<const double, TBlockReader::BlockLength> block) {
            // Rounding comes before the clamp: 32767.6 becomes 32768 and is then held at 32767,
            // where the bare cast would wrap to -32768.
            for (const double value : block)
                samples.push_back(qint16(std::clamp(std::lround(value), -32768L, 32767L)));
        });
    } catch (const TLtasError& error) {
        // Samples read before the error are dropped, so the caller sees an empty recording and
        // skips the case.
        why = QString::fromStdString(error.what());
        return {};
    }
    return samples;
#else
    why = QStringLiteral("built without vorlena-ltas's reader (libsndfile, soxr)");
    return {};
#endif
}

// Averages over the measured span, except ResidentMiB, which is the reading at its end.
struct RunResult
{
    double CpuPercent = 0;        // of one core
    double XServerCpuPercent = 0; // of one core
    double FramesPerSecond = 0;
    double CpuMsPerFrame = 0;
    double ResidentMiB = 0;
};

void Print(const char* label, const RunResult& result)
{
    std::printf("%-8s CPU %5.2f %% of one core  frames %5.1f /s  CPU per frame %.3f ms  resident %.1f MiB"
                "  X server %5.2f %%\n",
                label, result.CpuPercent, result.FramesPerSecond, result.CpuMsPerFrame, result.ResidentMiB,
                result.XServerCpuPercent);
    // Output to a pipe or file is buffered; flushing shows each run as it finishes and keeps it in
    // order with standard error.
    std::fflush(stdout);
}

// One run of the program: starts it in `environment` on `x`, waits until
// its window is shown (and, with a microphone, until it records, then
// starts the tone), lets the calibration pass and measures for `seconds`.
std::optional<RunResult> MeasureOnce(const QString& programPath, const QProcessEnvironment& environment,
                                     const TestXvfb& x, TestSoundServer* audio, const TSampleFunction& sound,
                                     int seconds)
{
    QProcess program;
    DamageCounter frames;
    if (!StartShown(program, programPath, environment, x, frames))
        return std::nullopt;
    std::unique_ptr<TestPipeWriter> microphone;
    if (audio != nullptr) {
        microphone = std::make_unique<TestPipeWriter>(audio->FifoPath(), sound);
        // The writer starts only once a recording stream exists, so the sound does not begin
        // before something records it.
        if (!audio->WaitForRecordingStreams(1, 5000) || !microphone->Start()) {
            std::fprintf(stderr, "the program did not start recording\n");
            StopProcess(program);
            return std::nullopt;
        }
    }
    QThread::sleep(CalibrationSeconds);

    // The readings bracket Count, which takes up the whole span; start-up and calibration before
    // it and the shutdown after it stay out of the result.
    const auto before = ReadProcessUsage(program.processId());
    const auto serverBefore = ReadProcessUsage(x.Pid());
    const long frameCount = frames.Count(std::chrono::seconds(seconds));
    const auto after = ReadProcessUsage(program.processId());
    const auto serverAfter = ReadProcessUsage(x.Pid());
    if (microphone)
        microphone->Stop();
    const bool stopped = StopProcess(program);
    // The readings are optional and are dereferenced below, so a missing one has to end the run
    // here.
    if (!before || !after || !serverBefore || !serverAfter || !stopped) {
        std::fprintf(stderr, "the program or the X server ended early, or the program did not stop\n");
        return std::nullopt;
    }
    const double cpuSeconds = after->CpuSeconds - before->CpuSeconds;
    RunResult result;
    // For example, 1.2 CPU seconds in a span of 10 give 12 %, and with 300 frames drawn, 30 frames
    // per second at 4 ms each.
    result.CpuPercent = 100.0 * cpuSeconds / seconds;
    result.XServerCpuPercent = 100.0 * (serverAfter->CpuSeconds - serverBefore->CpuSeconds) / seconds;
    result.FramesPerSecond = double(frameCount) / seconds;
    // A window that drew nothing reports 0 instead of dividing by zero.
    result.CpuMsPerFrame = frameCount > 0 ? 1000.0 * cpuSeconds / double(frameCount) : 0.0;
    result.ResidentMiB = double(after->ResidentKiB) / 1024.0;
    return result;
}

} // namespace

bool MeasureCase(const QString& name, TestSoundServer::Kind server, const QString& programPath, int seconds, int runs)
{
    // Stays empty for a name not matched below, which later selects the run without a sound
    // server.
    TSampleFunction sound;
    if (name == QLatin1String("live")) {
        sound = TestPipeWriter::Sine(ToneFrequency, ToneAmplitude);
    } else if (name == QLatin1String("vibrato")) {
        sound = ToneWithVibrato;
    } else if (name == QLatin1String("spoken")) {
        QString why;
        // Shared, so that copies of the sample function use one recording and keep it alive.
        auto recording = std::make_shared<const std::vector<qint16>>(SpokenRecording(why));
        if (recording->empty()) {
            std::printf("%-8s skipped: %s\n", qPrintable(name), qPrintable(why));
            return true;
        }
        // Repeats the recording without end: with 192000 samples, index 192000 plays sample 0
        // again. The check for an empty recording above keeps the divisor from being zero.
        sound = [recording](qint64 index) { return (*recording)[std::size_t(index) % recording->size()]; };
    }
    const QString measured = name == QLatin1String("empty") ? QStringLiteral(VORLENA_IDLE_WINDOW) : programPath;
    std::vector<RunResult> results;
    for (int run = 0; run < runs; ++run) {
        TestXvfb x;
        if (!x.Start()) {
            std::fprintf(stderr, "X server: %s\n", qPrintable(x.ErrorString()));
            return false;
        }
        QProcessEnvironment environment = x.Environment();
        std::optional<RunResult> result;
        if (!sound) {
            // Lives until MeasureOnce returns, and changes the environment before the program is
            // started with it.
            const TestNoSoundServer noServer;
            noServer.AddTo(environment);
            result = MeasureOnce(measured, environment, x, nullptr, {}, seconds);
        } else {
            const auto audio = TestSoundServer::Make(server, TestSoundServer::Configuration::PipeMicrophone);
            if (!audio->Start()) {
                std::fprintf(stderr, "sound server: %s\n", qPrintable(audio->ErrorString()));
                return false;
            }
            audio->AddTo(environment);
            result = MeasureOnce(measured, environment, x, audio.get(), sound, seconds);
        }
        if (!result)
            return false;
        Print(qPrintable(QStringLiteral("%1 %2").arg(name).arg(run + 1)), *result);
        results.push_back(*result);
    }
    // Picks one whole run by the program's own CPU, not the lowest of each column; the earlier run
    // wins a tie.
    const auto lowest = std::min_element(results.begin(), results.end(), [](const RunResult& a, const RunResult& b) {
        return a.CpuPercent < b.CpuPercent;
    });
    Print(qPrintable(name + QStringLiteral(" min")), *lowest);
    return true;
}
