// The running program's cost as a user sees it: the built program in a real
// window on a private X server, measured from /proc over a span after its
// start-up calibration, while the frames it puts on the screen are counted
// with XDamage. The cases:
//   live     a private sound server (PulseAudio, or PipeWire with
//            --server pipewire) whose microphone plays a 1000 Hz tone;
//   vibrato  the tone sung: its pitch swings 30 Hz either way five times a
//            second, so every captured block differs from the one before
//            (the pure tone repeats every 16 samples, so all its blocks are
//            the same and its picture never changes);
//   spoken   the microphone plays a recording of speech made by espeak-ng,
//            over and over: words, pauses between them, silence at the end;
//   silent   no sound server at all: the drawing path alone;
//   empty    not the program but idle_window, an empty Qt window of its size
//            woken as often: the floor under the other figures;
//   latency  not the cost but the delay: tone bursts into the microphone
//            out of silence, the window's pixels read at every frame, and
//            the time from a burst's first sample entering the microphone
//            to the first frame whose live trace shows the tone; median,
//            quartiles and extremes over every burst of every run.
// The program puts a frame on the screen only where its picture changed,
// so the frames counted follow the captured blocks, not the ticks.
// The X server's CPU use over the same span is printed beside: drawing the
// program leaves to the server is paid there. Each case runs several times,
// each with fresh servers and a fresh program, and the run with the lowest
// CPU use is reported with the others.
//     measure_program [--seconds 20] [--runs 3]
//                     [--case live|vibrato|spoken|silent|empty|latency|all]
//                     [--server pulseaudio|pipewire] [--program PATH]
#include "DamageCounter.h"
#include "testsupport/testsupport.h"

#ifdef VORLENA_SPOKEN_CASE
#include "Ltas/BlockReader.h"
#include "Ltas/LtasError.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int CalibrationSeconds = 3; // the program's noise measurement and start-up, with margin
constexpr std::chrono::milliseconds WindowTimeout(10000);
constexpr double ToneFrequency = 1000; // Hz
constexpr double ToneAmplitude = 10000;
constexpr double VibratoRate = 5;    // Hz
constexpr double VibratoDepth = 30;  // Hz either way
constexpr double SampleRate = 16000; // samples per second
constexpr double TwoPi = 6.283185307179586;
// The latency case: a burst of the tone every BurstPeriod samples, the
// first after the program's calibration. Each onset falls 128 samples later
// in the capture's 2048-sample buffers than the one before, so any 16
// bursts in a row meet every place in a buffer evenly: where in its buffer
// a sound begins decides most of its delay.
constexpr qint64 FirstBurst = 3 * 16000;        // samples of silence first
constexpr qint64 BurstPeriod = 11 * 2048 + 128; // samples from onset to onset (1.416 s)
constexpr qint64 BurstLength = 4800;            // samples of tone (300 ms)
constexpr QRgb LiveTraceColour = qRgb(255, 255, 0);
constexpr int ShownTraceHeight = 40;                    // pixels the live trace rises by where it shows the tone
constexpr std::chrono::milliseconds LatencyLimit(1000); // a burst not shown by then counts as lost

// The tone with its pitch swinging as VibratoRate and VibratoDepth say:
// the phase is the integral of ToneFrequency + VibratoDepth cos(2 pi VibratoRate t).
qint16 ToneWithVibrato(qint64 index)
{
    const double t = double(index) / SampleRate;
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
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()) {
        why = QStringLiteral("espeak-ng is not installed (Debian package espeak-ng)");
        return {};
    }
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
            for (const double value : block)
                samples.push_back(qint16(std::clamp(std::lround(value), -32768L, 32767L)));
        });
    } catch (const TLtasError& error) {
        why = QString::fromStdString(error.what());
        return {};
    }
    return samples;
#else
    why = QStringLiteral("built without vorlena-ltas's reader (libsndfile, soxr)");
    return {};
#endif
}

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
    std::fflush(stdout);
}

// Starts the program in `environment` and waits until `frames` watches
// its window on `x`; false, said on standard error, when it shows none.
bool StartShown(QProcess& program, const QString& programPath, const QProcessEnvironment& environment,
                const TestXvfb& x, DamageCounter& frames)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(programPath, {});
    if (!program.waitForStarted()
        || !frames.Watch(x.Display().toStdString(), long(program.processId()), WindowTimeout)) {
        std::fprintf(stderr, "the program did not show its window: %s\n", frames.Error().c_str());
        StopProcess(program);
        return false;
    }
    return true;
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
        if (!audio->WaitForRecordingStreams(1, 5000) || !microphone->Start()) {
            std::fprintf(stderr, "the program did not start recording\n");
            StopProcess(program);
            return std::nullopt;
        }
    }
    QThread::sleep(CalibrationSeconds);

    const auto before = ReadProcessUsage(program.processId());
    const auto serverBefore = ReadProcessUsage(x.Pid());
    const long frameCount = frames.Count(std::chrono::seconds(seconds));
    const auto after = ReadProcessUsage(program.processId());
    const auto serverAfter = ReadProcessUsage(x.Pid());
    if (microphone)
        microphone->Stop();
    const bool stopped = StopProcess(program);
    if (!before || !after || !serverBefore || !serverAfter || !stopped) {
        std::fprintf(stderr, "the program or the X server ended early, or the program did not stop\n");
        return std::nullopt;
    }
    const double cpuSeconds = after->CpuSeconds - before->CpuSeconds;
    RunResult result;
    result.CpuPercent = 100.0 * cpuSeconds / seconds;
    result.XServerCpuPercent = 100.0 * (serverAfter->CpuSeconds - serverBefore->CpuSeconds) / seconds;
    result.FramesPerSecond = double(frameCount) / seconds;
    result.CpuMsPerFrame = frameCount > 0 ? 1000.0 * cpuSeconds / double(frameCount) : 0.0;
    result.ResidentMiB = double(after->ResidentKiB) / 1024.0;
    return result;
}

// One case with fresh servers per run; prints every run and the lowest.
// A case whose signal can't be made here is skipped with a line saying why.
bool MeasureCase(const QString& name, TestSoundServer::Kind server, const QString& programPath, int seconds, int runs)
{
    TSampleFunction sound;
    if (name == QLatin1String("live")) {
        sound = TestPipeWriter::Sine(ToneFrequency, ToneAmplitude);
    } else if (name == QLatin1String("vibrato")) {
        sound = ToneWithVibrato;
    } else if (name == QLatin1String("spoken")) {
        QString why;
        auto recording = std::make_shared<const std::vector<qint16>>(SpokenRecording(why));
        if (recording->empty()) {
            std::printf("%-8s skipped: %s\n", qPrintable(name), qPrintable(why));
            return true;
        }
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
    const auto lowest = std::min_element(results.begin(), results.end(), [](const RunResult& a, const RunResult& b) {
        return a.CpuPercent < b.CpuPercent;
    });
    Print(qPrintable(name + QStringLiteral(" min")), *lowest);
    return true;
}

// Silence with a tone burst every BurstPeriod samples from FirstBurst on.
qint16 ToneBursts(qint64 index)
{
    if (index < FirstBurst || (index - FirstBurst) % BurstPeriod >= BurstLength)
        return 0;
    return qint16(std::lround(ToneAmplitude * std::sin(TwoPi * ToneFrequency * double(index) / SampleRate)));
}

// How many bursts begin within the first `seconds` from the first one.
qint64 BurstsIn(int seconds)
{
    return (qint64(seconds) * qint64(SampleRate) + BurstPeriod - 1) / BurstPeriod;
}

// True when the window's live trace rises as a tone makes it: silence
// draws it flat along the chart's bottom.
bool ShowsTone(const QImage& picture)
{
    int top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((row[x] & RGB_MASK) == (LiveTraceColour & RGB_MASK)) {
                top = std::min(top, y);
                bottom = y;
                break;
            }
    }
    return bottom - top >= ShownTraceHeight;
}

// One run of the latency case: the delays (ms) of the bursts seen in
// `seconds`; nullopt when the program did not run as it should.
std::optional<std::vector<double>> MeasureLatencyOnce(const QString& programPath,
                                                      const QProcessEnvironment& environment, const TestXvfb& x,
                                                      TestSoundServer& audio, int seconds)
{
    QProcess program;
    DamageCounter frames;
    if (!StartShown(program, programPath, environment, x, frames))
        return std::nullopt;
    TestPipeWriter microphone(audio.FifoPath(), ToneBursts);
    if (!audio.WaitForRecordingStreams(1, 5000) || !microphone.Start()) {
        std::fprintf(stderr, "the program did not start recording\n");
        StopProcess(program);
        return std::nullopt;
    }
    using Clock = std::chrono::steady_clock;
    const auto onset = [&microphone](qint64 burst) {
        return microphone.Started()
            + std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(double(FirstBurst + burst * BurstPeriod) / SampleRate));
    };
    // The bursts that begin within `seconds`, the last one given time to show.
    const qint64 bursts = BurstsIn(seconds);
    const auto end = onset(bursts - 1) + LatencyLimit;
    std::vector<double> delays;
    bool shown = false;
    qint64 nextBurst = 0; // the first burst whose showing is still awaited
    while (const auto frame = frames.NextFrame(end)) {
        const bool showsTone = ShowsTone(frames.Picture());
        if (showsTone && !shown) {
            // The burst that began last before this frame.
            qint64 burst = nextBurst;
            while (onset(burst + 1) <= *frame)
                ++burst;
            const auto delay = *frame - onset(burst);
            if (burst >= nextBurst && burst < bursts && *frame >= onset(burst) && delay <= LatencyLimit) {
                delays.push_back(std::chrono::duration<double, std::milli>(delay).count());
                nextBurst = burst + 1;
            }
        }
        shown = showsTone;
    }
    microphone.Stop();
    if (!StopProcess(program)) {
        std::fprintf(stderr, "the program did not stop\n");
        return std::nullopt;
    }
    return delays;
}

// The value at `share` (0..1) of sorted values, between neighbours.
double Quantile(const std::vector<double>& sorted, double share)
{
    const double position = share * double(sorted.size() - 1);
    const std::size_t below = std::size_t(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (position - double(below)) * (sorted[above] - sorted[below]);
}

// The latency case: fresh servers and program per run; prints each run's
// median and the spread of all the delays together.
bool MeasureLatency(TestSoundServer::Kind server, const QString& programPath, int seconds, int runs)
{
    std::vector<double> all;
    qint64 bursts = 0;
    for (int run = 0; run < runs; ++run) {
        TestXvfb x;
        if (!x.Start()) {
            std::fprintf(stderr, "X server: %s\n", qPrintable(x.ErrorString()));
            return false;
        }
        const auto audio = TestSoundServer::Make(server, TestSoundServer::Configuration::PipeMicrophone);
        if (!audio->Start()) {
            std::fprintf(stderr, "sound server: %s\n", qPrintable(audio->ErrorString()));
            return false;
        }
        QProcessEnvironment environment = x.Environment();
        audio->AddTo(environment);
        auto delays = MeasureLatencyOnce(programPath, environment, x, *audio, seconds);
        if (!delays)
            return false;
        const qint64 sent = BurstsIn(seconds);
        bursts += sent;
        std::sort(delays->begin(), delays->end());
        if (delays->empty())
            std::printf("latency %d %s: no burst shown of %lld\n", run + 1, TestSoundServer::Name(server), sent);
        else
            std::printf("latency %d %s: median %.0f ms of %zu bursts shown (%lld sent)\n", run + 1,
                        TestSoundServer::Name(server), Quantile(*delays, 0.5), delays->size(), sent);
        std::fflush(stdout);
        all.insert(all.end(), delays->begin(), delays->end());
    }
    if (all.empty())
        return false;
    std::sort(all.begin(), all.end());
    std::printf("latency %s: median %.0f ms, quartiles %.0f-%.0f ms, min %.0f ms, max %.0f ms, "
                "%zu of %lld bursts shown\n",
                TestSoundServer::Name(server), Quantile(all, 0.5), Quantile(all, 0.25), Quantile(all, 0.75),
                all.front(), all.back(), all.size(), bursts);
    std::fflush(stdout);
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
    const QCommandLineOption caseOption(QStringLiteral("case"),
                                        QStringLiteral("live, vibrato, spoken, silent, empty, latency or all."),
                                        QStringLiteral("case"), QStringLiteral("all"));
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("The program to measure."),
                                           QStringLiteral("path"), QStringLiteral(VORLENA_PROGRAM));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral(
                                              "Sound server of the live and latency cases: pulseaudio or pipewire."),
                                          QStringLiteral("server"), QStringLiteral("pulseaudio"));
    parser.addOptions({secondsOption, runsOption, caseOption, serverOption, programOption});
    parser.process(application);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString which = parser.value(caseOption);
    const QString programPath = parser.value(programOption);
    const std::optional<TestSoundServer::Kind> named = TestSoundServer::KindNamed(parser.value(serverOption));
    if (!named) {
        std::fprintf(stderr, "unknown sound server: %s\n", qPrintable(parser.value(serverOption)));
        return 2;
    }
    const TestSoundServer::Kind server = *named;

    for (const QString& name : {QStringLiteral("live"), QStringLiteral("vibrato"), QStringLiteral("spoken"),
                                QStringLiteral("silent"), QStringLiteral("empty")}) {
        if ((which == name || which == QLatin1String("all")) && !MeasureCase(name, server, programPath, seconds, runs))
            return 1;
    }
    if ((which == QLatin1String("latency") || which == QLatin1String("all"))
        && !MeasureLatency(server, programPath, seconds, runs))
        return 1;
    return 0;
}
