#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>

// Child processes of real-path tests: environments, one-shot commands, and
// stopping a process by its own PID (never by name). Test thread only.

// The test's own environment with `set` applied on top and `unset` removed,
// for a child process; services add their variables with their AddTo().
QProcessEnvironment MakeEnvironment(const QList<QPair<QString, QString>>& set = {}, const QStringList& unset = {});

// Runs `program` to completion in `environment`, waiting at most timeoutMs.
// True when it exited normally with code 0; its standard output (and
// standard error, merged) goes to *output when given. A command still
// running at the time-out is stopped with StopProcess.
bool RunCommand(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                int timeoutMs = 5000, QByteArray* output = nullptr);

// Starts `program` in `environment` with no input, its standard output and
// error merged and appended to the file `logPath`, so the log keeps every
// line in the order written. True once it has started.
bool StartLoggedProcess(QProcess& process, const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment, const QString& logPath);

// The state letter of process `pid` from /proc ('R', 'S', 'Z', ...), or 0
// when there is no such process.
char ProcessState(qint64 pid);

// Polls until process `pid` is gone or a zombie; false at the time-out.
// (kill(pid, 0) reports a zombie as alive, hence /proc.)
bool WaitUntilGoneOrZombie(qint64 pid, int timeoutMs);

// Sends `signal` to the process by its PID, waits at most timeoutMs until it
// is gone or a zombie, then reaps it. A process still running after the
// time-out is killed with SIGKILL and reaped. True when it ended in time.
// A process that is not running is left alone (true).
bool StopProcess(QProcess& process, int signal = SIGTERM, int timeoutMs = 5000);

// The lines of a child's output that begin with `prefix`, as text.
QStringList LinesStartingWith(const QByteArray& output, const QByteArray& prefix);
// True when `lines` match `patterns` (regular expressions, each matching
// its whole line) one to one, in order.
bool MatchLines(const QStringList& lines, const QStringList& patterns);
