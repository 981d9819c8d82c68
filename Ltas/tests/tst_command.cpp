#include "Ltas/tests/LtasProcess.h"
#include "Ltas/tests/SoundFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <numbers>

// The built command as a user runs it: what it writes where, its reports,
// and its refusals, each a single line with its own exit code, leaving the
// inputs and the folder as they were.
namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

double Tone(double hertz, double amplitude, double t)
{
    return amplitude * std::sin(2 * std::numbers::pi * hertz * t);
}

// Every file of the folder with a digest of its bytes.
QMap<QString, QByteArray> Snapshot(const QDir& dir)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return files;
}

} // namespace

class TestCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The recording: 1000 Hz (bin 64); the template: 500 Hz (bin 32). Both
        // steady, so a calibrated gate would shut them out: --gate 0 below.
        WriteSound(path("me.wav"), Wav16, 16000, 1, 3.0, [](double t, int) { return Tone(1000, 8000, t); });
        WriteSound(path("teacher.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 3.0,
                   [](double t, int) { return Tone(500, 6000, t); });
        WriteSound(path("click.wav"), Wav16, 16000, 1, 0.01, [](double, int) { return 1000.0; });
        QFile garbage(path("garbage.wav"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("RIFF but then nothing a sound file needs\n");
    }

    void helpShowsUsageAndExamples()
    {
        const TLtasRun run = RunLtasCommand({QStringLiteral("--help")}, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.startsWith("Usage: vorlena-ltas [--png FILE] [--size WxH] [--csv FILE|-] [--8000]"));
        QVERIFY(run.Out.contains("Examples:"));
        QVERIFY(run.Out.contains("Exit status:"));
    }

    // Without --png and --csv the CSV goes to standard output: a header, one
    // row per chart point, the frequency and one column per file, the values
    // of the in-process average.
    void csvOnStandardOutput_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("points");
        QTest::newRow("0-4000 Hz") << QStringList() << 256;
        QTest::newRow("0-8000 Hz") << QStringList{QStringLiteral("--8000")} << 512;
        QTest::newRow("--csv -") << QStringList{QStringLiteral("--csv"), QStringLiteral("-")} << 256;
    }
    void csvOnStandardOutput()
    {
        QFETCH(QStringList, options);
        QFETCH(int, points);
        const TLtasRun run = RunLtasCommand(options + QStringList{QStringLiteral("--gate"), QStringLiteral("0"),
                                                                  QStringLiteral("me.wav"), QStringLiteral("teacher.flac")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QList<QByteArray> lines = run.Out.split('\n');
        QCOMPARE(lines.size(), points + 2); // header, points, empty after the last CRLF
        QCOMPARE(lines[0], QByteArray("frequency_hz,me.wav,teacher.flac\r"));
        const std::vector<double> me = WholeFileAverage(path("me.wav"), points);
        const std::vector<double> teacher = WholeFileAverage(path("teacher.flac"), points);
        for (int i = 0; i < points; ++i) {
            const QList<QByteArray> fields = lines[i + 1].trimmed().split(',');
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields[0].toDouble(), i * 15.625);
            QVERIFY(std::abs(fields[1].toDouble() - me[std::size_t(i)]) <= 5e-5);
            QVERIFY(std::abs(fields[2].toDouble() - teacher[std::size_t(i)]) <= 5e-5);
        }
        QCOMPARE(run.ReportLines(),
                 (QStringList{QStringLiteral("vorlena-ltas: me.wav: 93 of 93 blocks used, noise gate 0 (given)"),
                              QStringLiteral("vorlena-ltas: teacher.flac: 93 of 93 blocks used, noise gate 0 (given)")}));
    }

    // --from and --to choose the blocks: one second of 16 000 samples holds
    // 31 whole blocks.
    void rangeChoosesTheBlocks()
    {
        const TLtasRun run = RunLtasCommand({QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("--to"),
                                             QStringLiteral("2"), QStringLiteral("--gate=0"), QStringLiteral("me.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.ReportLines(),
                 QStringList{QStringLiteral("vorlena-ltas: me.wav: 31 of 31 blocks used, noise gate 0 (given)")});
    }

    // Asked for files, it writes them and nothing to standard output; the
    // picture has the asked size, the program's chart size by default.
    void filesOfTheAskedSize_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QStringList() << QSize(693, 126);
        QTest::newRow("--size 320x90") << QStringList{QStringLiteral("--size"), QStringLiteral("320x90")} << QSize(320, 90);
        QTest::newRow("--size=1x1") << QStringList{QStringLiteral("--size=1x1")} << QSize(1, 1);
    }
    void filesOfTheAskedSize()
    {
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        QDir out(FDir.filePath(QStringLiteral("out")));
        out.removeRecursively();
        QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("out")));
        const TLtasRun run = RunLtasCommand(
            options + QStringList{QStringLiteral("--png"), QStringLiteral("out/ltas.png"), QStringLiteral("--csv"),
                                  QStringLiteral("out/ltas.csv"), QStringLiteral("--gate"), QStringLiteral("0"),
                                  QStringLiteral("me.wav")},
            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.isEmpty());
        QCOMPARE(QImage(out.filePath(QStringLiteral("ltas.png"))).size(), size);
        QFile csv(out.filePath(QStringLiteral("ltas.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().startsWith("frequency_hz,me.wav\r\n0.000,0.0000\r\n15.625,"));
        QCOMPARE(out.entryList(QDir::Files).size(), 2); // no temporary file left behind
    }

    // A long file shows its progress on a terminal (here the pseudo-terminal
    // of script(1)), and never when standard error is a pipe or a file.
    void progressOnlyOnATerminal()
    {
        WriteSound(path("long.wav"), Wav16, 16000, 1, 40.0, [](double t, int) { return Tone(1000, 8000, t); });
        const TLtasRun piped = RunLtasCommand({QStringLiteral("--gate=0"), QStringLiteral("long.wav")}, FDir.path());
        QCOMPARE(piped.ExitCode, 0);
        QVERIFY(!piped.Err.contains('\r'));

        QProcess terminal;
        terminal.setWorkingDirectory(FDir.path());
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qec"),
                        QStringLiteral("'%1' --gate=0 --csv long.csv long.wav").arg(QStringLiteral(VORLENA_LTAS)),
                        QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(60000));
        QCOMPARE(terminal.exitCode(), 0);
        const QByteArray shown = terminal.readAllStandardOutput();
        QVERIFY2(shown.count("\rvorlena-ltas: long.wav ") >= 5, shown.constData());
        QVERIFY(shown.contains("\rvorlena-ltas: long.wav 100%"));
        QVERIFY(shown.contains("vorlena-ltas: long.wav: 1250 of 1250 blocks used"));
        QFile::remove(path("long.wav"));
        QFile::remove(path("long.csv"));
    }

    // Each refusal: its exit code, one line naming the reason, nothing on
    // standard output, no file added or changed in the folder.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        const auto row = [](const char* name, const QStringList& arguments, int exitCode, const char* reason) {
            QTest::newRow(name) << arguments << exitCode << QString::fromUtf8(reason);
        };
        const QString me = QStringLiteral("me.wav");
        row("unknown option", {QStringLiteral("--loud"), me}, 2, "unknown option --loud");
        row("unknown short option", {QStringLiteral("-x"), me}, 2, "unknown option -x");
        row("value for a flag", {QStringLiteral("--8000=yes"), me}, 2, "--8000 takes no value");
        row("no input", {}, 2, "no input file");
        row("three inputs", {me, me, me}, 2, "at most two input files");
        row("option without its value", {me, QStringLiteral("--gate")}, 2, "--gate needs a value");
        row("bad size", {QStringLiteral("--size"), QStringLiteral("0x100"), me}, 2, "--size needs WIDTHxHEIGHT");
        row("huge size", {QStringLiteral("--size"), QStringLiteral("99999x100"), me}, 2, "--size needs WIDTHxHEIGHT");
        row("negative gate", {QStringLiteral("--gate"), QStringLiteral("-3"), me}, 2, "--gate needs a whole number");
        row("bad time", {QStringLiteral("--from"), QStringLiteral("1s"), me}, 2, "--from needs a time in seconds");
        row("empty range", {QStringLiteral("--from"), QStringLiteral("2"), QStringLiteral("--to"), QStringLiteral("2"), me},
            2, "empty range: --to 2 is not after --from 2");
        row("png over the input", {QStringLiteral("--png"), me, me}, 2, "will not overwrite the input me.wav");
        row("csv over the template", {QStringLiteral("--csv"), QStringLiteral("./teacher.flac"), me,
                                      QStringLiteral("teacher.flac")},
            2, "will not overwrite the input teacher.flac");
        row("png and csv the same", {QStringLiteral("--png"), QStringLiteral("x"), QStringLiteral("--csv"),
                                     QStringLiteral("x"), me},
            2, "--png and --csv name the same file x");
        row("missing file", {QStringLiteral("absent.wav")}, 1, "cannot read absent.wav: ");
        row("not a sound file", {QStringLiteral("garbage.wav")}, 1, "cannot read garbage.wav: ");
        row("a folder", {QStringLiteral(".")}, 1, "cannot read .: ");
        row("range past the end", {QStringLiteral("--from"), QStringLiteral("5"), me}, 1,
            "me.wav is 3 s long: from 5 s on there is nothing");
        row("range within one sample", {QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("--to"),
                                        QStringLiteral("1.00001"), me},
            1, "me.wav: the range 1 s .. 1.00001 s holds no sample");
        row("shorter than a block", {QStringLiteral("click.wav")}, 1, "click.wav: the range is shorter than one block");
        row("no block above a given gate", {QStringLiteral("--gate"), QStringLiteral("40000"), me}, 1,
            "me.wav: no block of 93 reaches the noise gate 40000 (given); give a lower --gate");
        // A steady tone from the first block on calibrates the gate above
        // itself, as it would in the program.
        row("no block above the calibrated gate", {me}, 1,
            "me.wav: no block of 93 reaches the noise gate 4970 (calibrated on the first blocks)");
        row("second file fails", {QStringLiteral("--gate=0"), me, QStringLiteral("absent.flac")}, 1,
            "cannot read absent.flac: ");
        row("output folder missing", {QStringLiteral("--gate=0"), QStringLiteral("--csv"), QStringLiteral("no/such.csv"), me},
            1, "cannot write no/such.csv: ");
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        const QDir dir(FDir.path());
        const auto before = Snapshot(dir);
        const TLtasRun run = RunLtasCommand(arguments, FDir.path());
        QCOMPARE(run.ExitCode, exitCode);
        const QStringList lines = run.ReportLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("vorlena-ltas: ") + reason), qPrintable(lines[0]));
        QVERIFY(run.Out.isEmpty());
        QCOMPARE(Snapshot(dir), before);
    }

private:
    QString path(const char* name) const { return FDir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
