#include "ProgramLatency.h"

#include "ProgramRun.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace ProgramRun;

namespace {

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

} // namespace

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
