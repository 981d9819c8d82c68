/*
 * Starts a program and attaches a frame counter to its window, stopping the program if either step
 * fails.
 */
#include "ProgramRun.h"

#include <cstdio>

bool ProgramRun::StartShown(QProcess& program, const QString& programPath, const QProcessEnvironment& environment,
                            const TestXvfb& x, DamageCounter& frames)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(programPath, {});
    // Watch needs the process id, so it is tried only after the start succeeded.
    if (!program.waitForStarted()
        || !frames.Watch(x.Display().toStdString(), long(program.processId()), WindowTimeout)) {
        std::fprintf(stderr, "the program did not show its window: %s\n", frames.Error().c_str());
        StopProcess(program);
        return false;
    }
    return true;
}
