// The running program's cost as a user sees it: the built program in a real
// window on a private X server, recording a live 1000 Hz tone from a private
// sound server (PulseAudio, or PipeWire with "pipewire"), measured from /proc
// over a span of seconds (default 20) after its calibration. Prints the CPU
// use as a share of one core, the voluntary context switches per second of
// all its threads and the resident memory at the end. With "stalled" it
// prints instead the time from start to the first drawn frame (the chart's
// gray frame on the screen) while the sound server is stopped (SIGSTOP).
//     measure_program [seconds] [pipewire] [stalled]
#include "testsupport/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

constexpr QRgb FrameGray = qRgb(128, 128, 128);   // the frames of the program's plots
constexpr int FrameTimeoutMs = 120000;            // ms: a start-up that takes longer is reported as such

bool ShowsAFrame(const QImage& shot)
{
    int gray = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); ++x)
            gray += shot.pixel(x, y) == FrameGray ? 1 : 0;
    return gray > 300;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const auto kind = arguments.contains(QStringLiteral("pipewire")) ? TestSoundServer::Kind::PipeWire
                                                                    : TestSoundServer::Kind::PulseAudio;
    const bool stalled = arguments.contains(QStringLiteral("stalled"));

    TestXvfb x;
    const auto audio = TestSoundServer::Make(kind, TestSoundServer::Configuration::PipeMicrophone);
    if (!x.Start() || !audio->Start()) {
        std::fprintf(stderr, "servers: %s %s\n", qPrintable(x.ErrorString()), qPrintable(audio->ErrorString()));
        return 1;
    }
    QProcessEnvironment environment = MakeEnvironment();
    x.AddTo(environment);
    audio->AddTo(environment);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);

    if (stalled) {
        audio->Pause();
        QElapsedTimer elapsed;
        elapsed.start();
        program.start(QStringLiteral(VORLENA_PROGRAM), {});
        while (!ShowsAFrame(x.Screenshot()) && elapsed.elapsed() < FrameTimeoutMs)
            QThread::msleep(20);
        std::printf("First drawn frame with a stalled %s: %lld ms after start\n", TestSoundServer::Name(kind),
                    elapsed.elapsed());
        audio->Resume();
        return StopProcess(program) ? 0 : 1;
    }

    program.start(QStringLiteral(VORLENA_PROGRAM), {});
    if (!program.waitForStarted() || !audio->WaitForRecordingStreams(1, 20000)) {
        std::fprintf(stderr, "the program did not start recording\n");
        return 1;
    }
    TestPipeWriter microphone(audio->FifoPath(), TestPipeWriter::Sine(1000, 10000));
    if (!microphone.Start())
        return 1;
    QThread::sleep(3); // past the calibration

    const auto before = ReadProcessUsage(program.processId());
    QThread::sleep(seconds);
    const auto after = ReadProcessUsage(program.processId());
    if (!before || !after) {
        std::fprintf(stderr, "the program ended early\n");
        return 1;
    }
    std::printf("Sound server: %s\n", TestSoundServer::Name(kind));
    std::printf("CPU: %.2f %% of one core over %d s (user + system %.2f s)\n",
                100.0 * (after->CpuSeconds - before->CpuSeconds) / seconds, seconds,
                after->CpuSeconds - before->CpuSeconds);
    std::printf("Voluntary context switches: %.1f per second\n",
                double(after->VoluntarySwitches - before->VoluntarySwitches) / seconds);
    std::printf("Resident memory: %.1f MiB\n", after->ResidentKiB / 1024.0);
    microphone.Stop();
    return StopProcess(program) ? 0 : 1;
}
