/*
 * Starts the built command as a child process, directly, through a wrapper or through a shell, and
 * collects its exit code and both outputs. The three public functions differ in the command line
 * they put together; the shared Run waits, reads the outputs and checks for a timeout, a crash or
 * a sanitizer report. A failed check marks the running test as failed, yet the caller still gets
 * the run back.
 */
#include "Ltas/tests/LtasProcess.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

constexpr int TimeoutMs = 60000; // generous for the sanitizer builds

} // namespace

QStringList TLtasRun::ReportLines() const
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(Err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("vorlena-ltas: ")))
            lines.append(line);
    return lines;
}

namespace {

TLtasRun Run(const QString& program, const QStringList& arguments, const QString& directory,
             const QProcessEnvironment& environment)
{
    TLtasRun run;
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(TimeoutMs);
    run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    // On failure QVERIFY2 and QCOMPARE return without a value, which a function returning TLtasRun
    // cannot do, so they sit in a lambda of their own.
    [&] {
        QVERIFY2(finished, "vorlena-ltas did not finish");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // A sanitizer's report leaves the exit code of a run that failed
        // anyway as it was: only its text shows it.
        for (const char* report : {"ERROR: LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:"})
            QVERIFY2(!run.Err.contains(report), run.Err.constData());
    }();
    return run;
}

} // namespace

TLtasRun RunLtasCommand(const QStringList& arguments, const QString& directory, const QProcessEnvironment& environment)
{
    return Run(QStringLiteral(VORLENA_LTAS), arguments, directory, environment);
}

TLtasRun RunLtasCommandThrough(const QStringList& wrapper, const QStringList& arguments, const QString& directory)
{
    // The wrapper needs at least one entry, as its first is the program started.
    return Run(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral(VORLENA_LTAS)} + arguments, directory,
               QProcessEnvironment::systemEnvironment());
}

TLtasRun RunLtasCommandOnName(const QStringList& arguments, const QByteArray& name, const QByteArray& contents,
                              const QString& directory)
{
    const std::string file = QFile::encodeName(directory).toStdString() + '/' + name.toStdString();
    // The stream's block ends before the command starts, so the contents are flushed and the file
    // closed by then.
    bool written = false;
    {
        std::ofstream out(file, std::ios::binary);
        written = bool(out.write(contents.constData(), std::streamsize(contents.size())));
    }
    [&] { QVERIFY2(written, "the file to run on could not be written"); }();
    QString octal; // the name's bytes as printf escapes
    // The byte 0xE9 becomes \351. Without the cast to unsigned char, a signed char above 0x7F
    // would widen to a huge number.
    for (const char byte : name)
        octal += QStringLiteral("\\%1").arg(uint(static_cast<unsigned char>(byte)), 3, 8, QLatin1Char('0'));
    // The sh after the script becomes $0, so "$@" holds the command and its arguments.
    const QString script = QStringLiteral("exec \"$@\" \"$(printf '%1')\"").arg(octal);
    TLtasRun run = Run(QStringLiteral("sh"),
                       QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral(VORLENA_LTAS)}
                           + arguments,
                       directory, QProcessEnvironment::systemEnvironment());
    std::filesystem::remove(file);
    return run;
}
