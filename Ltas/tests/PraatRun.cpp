/*
 * Runs a program to a clean exit, or a Praat script whose output file is read back as fields.
 * Script and output have fixed names in the given directory, so two runs there must follow one
 * another.
 */
#include "Ltas/tests/PraatRun.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QList<QList<QByteArray>> RunPraat(const char* text, const QString& sound, const QTemporaryDir& dir)
{
    const QString script = dir.filePath(QStringLiteral("peer.praat"));
    const QString out = dir.filePath(QStringLiteral("peer.txt"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
        return {};
    // Closing writes out the buffered script before Praat opens it.
    file.close();
    QFile::remove(out);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("praat"), {QStringLiteral("--run"), script, sound, out});
    // Praat gets two minutes, twice the limit in Run.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly))
        return {};
    QList<QList<QByteArray>> lines;
    // An empty line stays in the result as one empty field, so line positions match the file's.
    for (const QByteArray& line : result.readAll().split('\n'))
        lines.append(line.simplified().split(' '));
    return lines;
}
