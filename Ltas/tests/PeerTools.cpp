/*
 * Runs outside programs for the tests, each with a limit of one minute. Speak and
 * SpeakOnTheTelephone make sound files through Run and pass on its success. RunPraat starts its
 * own process, as it needs a changed environment, and exchanges the script and the results through
 * two files in the test's directory.
 */
#include "Ltas/tests/PeerTools.h"

#include <QFile>
#include <QProcess>

namespace {

constexpr int MostMilliseconds = 60000; // for one program's run

} // namespace

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(MostMilliseconds) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool Speak(const QString& path, const QStringList& voice)
{
    return Run(QStringLiteral("espeak-ng"), QStringList{QStringLiteral("-w"), path} + voice);
}

bool SpeakOnTheTelephone(const QString& path, const QStringList& voice, const QString& wide)
{
    // sox reads the wide recording, so it runs only once Speak has succeeded.
    return Speak(wide, voice)
        && Run(QStringLiteral("sox"),
               {wide, QStringLiteral("-r"), QStringLiteral("8000"), path, QStringLiteral("sinc"),
                QStringLiteral("300-3400")});
}

QList<QList<QByteArray>> RunPraat(const char* text, const QString& sound, const QTemporaryDir& dir,
                                  const QStringList& arguments)
{
    const QString script = dir.filePath(QStringLiteral("peer.praat"));
    const QString out = dir.filePath(QStringLiteral("peer.txt"));
    // Output left by an earlier run in the same directory would otherwise pass for this one's.
    QFile::remove(out);
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
        return {};
    file.close();
    QProcess praat;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    praat.setProcessEnvironment(environment);
    praat.start(QStringLiteral("praat"), QStringList{QStringLiteral("--run"), script, sound, out} + arguments);
    if (!praat.waitForFinished(MostMilliseconds) || praat.exitStatus() != QProcess::NormalExit || praat.exitCode() != 0)
        return {};
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly))
        return {};
    QList<QList<QByteArray>> lines;
    // Runs of blanks count as one separator. The text "1.5  20\n" gives the fields 1.5 and 20,
    // then a last line of one empty field.
    for (const QByteArray& line : result.readAll().split('\n'))
        lines.append(line.simplified().split(' '));
    return lines;
}
