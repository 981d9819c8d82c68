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
