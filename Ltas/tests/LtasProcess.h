#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One finished run of the built vorlena-ltas command.
struct TLtasRun
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
    // The command's own lines on standard error (those it starts with its
    // name), without what Qt may print about the environment.
    QStringList ReportLines() const;
};

// Runs the command with `arguments` in `directory` and waits for it (the
// test fails when it does not finish in time or crashes).
TLtasRun RunLtasCommand(const QStringList& arguments, const QString& directory,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The same, started by the command line `wrapper` (a program and its first
// arguments, the command and `arguments` follow): to run it in surroundings
// the test sets up, such as a filesystem of its own.
TLtasRun RunLtasCommandThrough(const QStringList& wrapper, const QStringList& arguments, const QString& directory);

// The same in `directory` on a file named `name` holding `contents`, its
// name given last and as its bytes: one that is not UTF-8, which QProcess
// cannot pass but a shell can. The file is removed after the run, as
// QTemporaryDir, which takes names as UTF-8, cannot remove it.
TLtasRun RunLtasCommandOnName(const QStringList& arguments, const QByteArray& name, const QByteArray& contents,
                              const QString& directory);
