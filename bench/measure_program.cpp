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
#include "ProgramCost.h"
#include "ProgramLatency.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <optional>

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
