// The running program's cost as a user sees it: the built program in a real
// window on a private X server, recording a live 1000 Hz tone from a private
// PulseAudio, measured from /proc over a span of seconds (default 20) after
// its calibration. Prints the CPU use as a share of one core and the
// resident memory at the end.
//     measure_program [seconds]
#include "testsupport/testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    TestXvfb x;
    TestPulseAudio audio;
    if (!x.Start() || !audio.Start()) {
        std::fprintf(stderr, "servers: %s %s\n", qPrintable(x.ErrorString()), qPrintable(audio.ErrorString()));
        return 1;
    }
    QProcessEnvironment environment = MakeEnvironment();
    x.AddTo(environment);
    audio.AddTo(environment);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VORLENA_PROGRAM), {});
    if (!program.waitForStarted() || !audio.WaitForRecordingStreams(1, 5000)) {
        std::fprintf(stderr, "the program did not start recording\n");
        return 1;
    }
    TestPipeWriter microphone(audio.FifoPath(), TestPipeWriter::Sine(1000, 10000));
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
    std::printf("CPU: %.2f %% of one core over %d s (user + system %.2f s)\n",
                100.0 * (after->CpuSeconds - before->CpuSeconds) / seconds, seconds,
                after->CpuSeconds - before->CpuSeconds);
    std::printf("Resident memory: %.1f MiB\n", after->ResidentKiB / 1024.0);
    microphone.Stop();
    return StopProcess(program) ? 0 : 1;
}
