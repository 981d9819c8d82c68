/*
 * Runs and stops the child processes of tests and checks the text they print. RunCommand() waits
 * for a command to end, while StartLoggedProcess() leaves it running for StopProcess() to end
 * later. StopProcess() watches the process through /proc and then lets its QProcess collect it;
 * RunCommand() uses it too, for a command that overruns its time.
 */
#include "testsupport/TestProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

namespace {

constexpr int PollIntervalMs = 10;  // ms between looks at /proc
constexpr int ReapTimeoutMs = 5000; // ms for a process already dead to be collected

} // namespace

QProcessEnvironment MakeEnvironment(const QList<QPair<QString, QString>>& set, const QStringList& unset)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removal comes first, so a name given in both lists ends up set.
    for (const QString& name : unset)
        environment.remove(name);
    for (const auto& [name, value] : set)
        environment.insert(name, value);
    return environment;
}

bool RunCommand(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                int timeoutMs, QByteArray* output)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return false;
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished)
        StopProcess(process, SIGKILL);
    // Filled after a time-out or a failing exit code too, with whatever the command printed until
    // then; left untouched when it never started.
    if (output)
        *output = process.readAll();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool StartLoggedProcess(QProcess& process, const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment, const QString& logPath)
{
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(logPath, QIODevice::Append);
    process.start(program, arguments);
    return process.waitForStarted();
}

char ProcessState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (command) S ...": the command may hold spaces and parentheses,
    // so the state is the first field after the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // In "7 (a b) S 1" the last ')' is at 6 and the state at 8. Text too short to hold a state
    // counts as no process.
    if (close < 0 || close + 2 >= line.size())
        return 0;
    return line.at(close + 2);
}

bool WaitUntilGoneOrZombie(qint64 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Looked at before the deadline, so even a time-out of 0 gets one check.
        const char state = ProcessState(pid);
        if (state == 0 || state == 'Z')
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(PollIntervalMs);
    }
}

bool StopProcess(QProcess& process, int signal, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    // Kept in a variable because QProcess reports 0 once it has noticed the end.
    const qint64 pid = process.processId();
    ::kill(static_cast<pid_t>(pid), signal);
    bool inTime = WaitUntilGoneOrZombie(pid, timeoutMs);
    if (!inTime) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        // The result is not needed: having to use SIGKILL already means the process did not end in
        // time.
        WaitUntilGoneOrZombie(pid, ReapTimeoutMs);
    }
    // Polling /proc doesn't touch the QProcess; this makes it take note of the end, so that its
    // state becomes NotRunning.
    process.waitForFinished(ReapTimeoutMs);
    return inTime;
}

QStringList LinesStartingWith(const QByteArray& output, const QByteArray& prefix)
{
    QStringList lines;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(prefix))
            lines.append(QString::fromUtf8(line));
    return lines;
}

bool MatchLines(const QStringList& lines, const QStringList& patterns)
{
    // Equal sizes keep patterns.at(i) in range below; two empty lists match.
    if (lines.size() != patterns.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!QRegularExpression(QRegularExpression::anchoredPattern(patterns.at(i))).match(lines.at(i)).hasMatch())
            return false;
    return true;
}
