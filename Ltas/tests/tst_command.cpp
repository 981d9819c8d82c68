/*
 * Runs the built vorlena-ltas command in child processes and checks its exit code, its standard
 * output, its report lines and the files it leaves. initTestCase fills the shared folder FDir with
 * sounds and small files, and the tests name them relative to that folder, where the command runs.
 * Many tests are pairs: the function ending in _data lists rows, and its partner runs once per
 * row. Tests that cut files, mount a filesystem or use names that are not UTF-8 work in a
 * temporary folder of their own, so the shared inputs stay as they were.
 */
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

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <set>
#include <string>

// The built command as a user runs it: what it writes where, its reports,
// and its refusals, each a single line with its own exit code, leaving the
// inputs and the folder as they were.
namespace {

// The 16-bit PCM subtype makes WriteSound take signal values as sample integers, so an amplitude
// of 8000 below is 8000 in the file.
constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

double Tone(double hertz, double amplitude, double t)
{
    return amplitude * std::sin(2 * std::numbers::pi * hertz * t);
}

// Every file of the folder with a digest of its bytes.
QMap<QString, QByteArray> Snapshot(const QDir& dir)
{
    // Plain QDir::Files leaves out names that begin with a dot, so a hidden temporary file does
    // not show up here; outputToAFullDevice counts those separately. A link to a file is listed,
    // and its digest is that of the target's bytes, so writing through link.png would change two
    // entries.
    QMap<QString, QByteArray> files;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return files;
}

} // namespace

// Lets a test table hold this enum: addColumn and QFETCH pass the values through Qt's meta-type
// system. It stands at global scope because the macro specialises a Qt template.
Q_DECLARE_METATYPE(TAverageMethod)

class TestCommand : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other tests. If a check fails here, the remaining tests
    // are not run, so they can rely on each of these files being present.
    void initTestCase()
    {
        // Three seconds at 16000 Hz are 48000 samples, the source of the block counts used
        // throughout: 93 whole blocks of 512 for the live chart and 46 whole steps of 1024 for the
        // tapered window.
        QVERIFY(FDir.isValid());
        // The recording: 1000 Hz (bin 64); the template: 500 Hz (bin 32). Both
        // steady, so a calibrated gate would shut them out: --gate 0 below.
        WriteSound(path("me.wav"), Wav16, 16000, 1, 3.0, [](double t, int) { return Tone(1000, 8000, t); });
        // This file is deliberately unlike the recording: it is FLAC, stereo and at 44100 Hz, so
        // runs with both files also cover decoding, mixing to mono and conversion to the
        // recording's rate.
        WriteSound(path("teacher.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 3.0,
                   [](double t, int) { return Tone(500, 6000, t); });
        // 160 samples, less than a third of one block of 512.
        WriteSound(path("click.wav"), Wav16, 16000, 1, 0.01, [](double, int) { return 1000.0; });
        // 15 blocks of tone, then digital silence to 93 blocks.
        WriteSound(path("brief.wav"), Wav16, 16000, 1, 3.0,
                   [](double t, int) { return t < 15.0 * 512 / 16000 ? Tone(1000, 8000, t) : 0.0; });
        // Digital silence, with each sample exactly 0, so that the command can tell it from a
        // recording that is merely quiet.
        WriteSound(path("silence.wav"), Wav16, 16000, 1, 3.0, [](double, int) { return 0.0; });
        // Float files with a damaged sample at 1.5 s.
        const int floatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // The comparison picks exactly one frame: neighbouring frames are 62.5 microseconds apart,
        // and frame 24000 falls at 1.5 s. The inner lambda captures the bad value by copy, since
        // it is called after this outer one has returned.
        const auto damaged = [](double bad) {
            return [bad](double t, int) { return std::abs(t - 1.5) < 1e-9 ? bad : Tone(1000, 8000, t); };
        };
        // These files are float because 16-bit PCM can hold neither a NaN nor an infinity nor a
        // value such as 1e30.
        WriteSound(path("nan.wav"), floatWav, 16000, 1, 3.0, damaged(std::numeric_limits<double>::quiet_NaN()));
        WriteSound(path("inf.wav"), floatWav, 16000, 2, 3.0, damaged(std::numeric_limits<double>::infinity()));
        WriteSound(path("huge.wav"), floatWav, 16000, 1, 3.0, damaged(1e30));
        // The QFile objects opened for writing in this function have no explicit close, so their
        // bytes are sure to be on disk only when the objects go out of scope at its end. A step
        // added here that reads one of these files back has to close it first.
        QFile garbage(path("garbage.wav"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("RIFF but then nothing a sound file needs\n");
        // Ogg Vorbis cut short inside its headers: libsndfile refuses it
        // after it has begun to set up the decoder.
        WriteSound(path("damaged.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 16000, 1, 1.0,
                   [](double t, int) { return Tone(440, 8000, t); });
        QVERIFY(QFile::resize(path("damaged.ogg"), 200));
        // The link's target is relative, so it is resolved in the folder that holds the link. Its
        // name ends in .png while its target is a recording, which a check of the name alone would
        // let through.
        QVERIFY(QFile::link(QStringLiteral("teacher.flac"), path("link.png")));
        // This starts as the command's own spectrum files do, so it stands for an earlier output
        // that may be replaced. The next file, notes.csv, has the right suffix but another first
        // line and must be kept.
        QFile oldCsv(path("old.csv"));
        QVERIFY(oldCsv.open(QIODevice::WriteOnly));
        oldCsv.write("frequency_hz,earlier.wav\r\n");
        QFile notes(path("notes.csv"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("bar,note,comment\r\n12,F#4,breathe before\r\n");
        QFile empty(path("empty.wav"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        // The left channel is the recording, the right the same upside down.
        WriteSound(path("cancel.wav"), Wav16, 16000, 2, 3.0,
                   [](double t, int channel) { return (channel == 0 ? 1 : -1) * Tone(1000, 8000, t); });
        // 16 samples a period: the two at the crests, 12.5 %, clip.
        WriteSound(path("clipped.wav"), Wav16, 16000, 1, 3.0,
                   [](double t, int) { return std::clamp(Tone(1000, 34000, t), -32768.0, 32767.0); });
        // A voice to 1 kHz, then a hiss-like 6 kHz tone that only the upper
        // half of the band holds.
        WriteSound(path("high.wav"), Wav16, 16000, 1, 3.0, [](double t, int) {
            return t < 1.5 ? Tone(1000, 3000, t) : Tone(6000, 8000, t) + Tone(1000, 100, t);
        });
        // Silent but for its very last sample, past the last whole block.
        WriteSound(path("lastonly.wav"), Wav16, 16000, 1, 3.0,
                   [](double t, int) { return t >= 3.0 - 1.5 / 16000 ? 1000.0 : 0.0; });
        // me.wav with a damaged header that says 1 Hz, or 2 MHz.
        for (const auto& [name, rate] : {std::pair{"onehz.wav", 1u}, std::pair{"twomhz.wav", 2000000u}}) {
            // Each copy keeps all samples of me.wav; only its header is altered, so a refusal can
            // come from nothing but the stated rate.
            QVERIFY(QFile::copy(path("me.wav"), path(name)));
            QFile header(path(name));
            // In a canonical WAV header the sample rate is the 32-bit field at byte 24 and the
            // bytes a second follow at 28. With 16-bit mono the second is twice the first, so the
            // two fields stay consistent with each other.
            QVERIFY(header.open(QIODevice::ReadWrite) && header.seek(24));
            QByteArray fields; // the rate, then the bytes a second, little-endian
            for (const unsigned value : {rate, 2 * rate})
                for (int shift = 0; shift < 32; shift += 8)
                    fields.append(char((value >> shift) & 0xFF));
            QCOMPARE(header.write(fields), qint64(8));
        }
        QFile measures(path("measures.csv"));
        QVERIFY(measures.open(QIODevice::WriteOnly));
        measures.write("measure,earlier.wav\r\n");
        WriteSound(path("phone.wav"), Wav16, 8000, 1, 3.0, [](double t, int) {
            double value = 0;
            // The last harmonic is the 25th, at 3750 Hz, which stays under the 4000 Hz Nyquist
            // frequency of this file, so nothing folds back into the band.
            for (int h = 1; h * 150 < 3800; ++h)
                value += 4000.0 / h * std::sin(2 * std::numbers::pi * 150 * h * t);
            return value;
        });
    }

    void helpAndVersion_data()
    {
        // The option is a QString and the expected text a QByteArray, because standard output is
        // compared as raw bytes.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("--help") << "--help"
                                << QByteArray(
                                       "Usage: vorlena-ltas [--png FILE|-] [--size WxH] [--csv FILE|-] [--8000]");
        QTest::newRow("-h") << "-h" << QByteArray("Usage: vorlena-ltas ");
        // The text stops after the major version, so a new minor version does not break this row.
        QTest::newRow("--version") << "--version" << QByteArray("vorlena-ltas 1.");
    }
    void helpAndVersion()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, start);
        const TLtasRun run = RunLtasCommand({option}, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.Out.startsWith(start), run.Out.constData());
        // The version text is exempt because it has no such sections; both spellings of the help
        // option must show them.
        if (option != QLatin1String("--version")) {
            QVERIFY(run.Out.contains("Examples:"));
            QVERIFY(run.Out.contains("Exit status:"));
        }
    }

    // A reader that stops at the first line it wants does not end --help
    // with SIGPIPE: the text goes out in one write.
    void helpToAReaderThatStopsEarly()
    {
        QProcess shell;
        // pipefail makes the pipeline return the command's failure although grep succeeds. grep -q
        // leaves at its first match, so a command still writing would be ended by SIGPIPE, and the
        // shell would report 141 instead of 0. bash is named explicitly because not every sh has
        // pipefail.
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("set -o pipefail; '%1' --help | grep -q '^Usage: vorlena-ltas'")
                         .arg(QStringLiteral(VORLENA_LTAS))});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitCode(), 0);
    }

    // Every run says how many blocks of how many it averaged, how and at
    // what gate, and warns when fewer than a fifth of them pass. The tapered
    // window's blocks come every 64 ms, the live chart's every 32 ms.
    void reportsWhatWasAveraged_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The lines end before the gate's value where the command derives it from the sound, so a
        // row pins the counts and the method but not that number.
        QTest::addColumn<QStringList>("lines"); // the start of each line
        QTest::newRow("default") << QStringList{QStringLiteral(
            "me.wav")} << QStringList{QStringLiteral("me.wav: 46 of 46 blocks averaged (power), noise gate ")};
        QTest::newRow("as the live chart")
            << QStringList{QStringLiteral("--chart-average"), QStringLiteral("me.wav")}
            << QStringList{QStringLiteral("me.wav: 93 of 93 blocks averaged (power, as the live chart), noise gate ")};
        QTest::newRow("amplitude mean, gate 0")
            << QStringList{QStringLiteral("--average=amplitude"), QStringLiteral("--gate=0"), QStringLiteral("me.wav")}
            << QStringList{QStringLiteral("me.wav: 46 of 46 blocks averaged (amplitude), noise gate 0 (given)")};
        // The tone lasts 15 * 512 samples, or 480 ms. A fifth of 46 blocks is 9.2, so 9 passing
        // blocks are just under the limit, and 9 steps of 64 ms make the 576 ms of the warning.
        QTest::newRow("a short voice in silence")
            << QStringList{QStringLiteral("brief.wav")}
            << QStringList{QStringLiteral("brief.wav: 9 of 46 blocks averaged (power), noise gate "),
                           QStringLiteral(
                               "brief.wav: warning: fewer than a fifth of the blocks pass the noise gate, so "
                               "the average stands for only 576 ms of the recording")};
        // Here a fifth of 93 is 18.6, and the 15 blocks that pass are below it. They are exactly
        // the blocks of tone, 15 * 32 = 480 ms.
        QTest::newRow("a short voice in silence, as the live chart")
            << QStringList{QStringLiteral("--chart-average"), QStringLiteral("brief.wav")}
            << QStringList{QStringLiteral(
                               "brief.wav: 15 of 93 blocks averaged (power, as the live chart), noise gate "),
                           QStringLiteral(
                               "brief.wav: warning: fewer than a fifth of the blocks pass the noise gate, so "
                               "the average stands for only 480 ms of the recording")};
    }
    void reportsWhatWasAveraged()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        const TLtasRun run = RunLtasCommand(arguments, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QStringList reports = run.ReportLines();
        // The number of lines is checked first, so an unexpected extra warning fails the row and
        // the loop never reads past the reports.
        QCOMPARE(reports.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(reports[i].startsWith(QStringLiteral("vorlena-ltas: ") + lines[i]), qPrintable(reports[i]));
    }

    // An output that is not a regular file is written directly: here
    // /dev/stdout, the pipe to this test (a report as PDF, the name giving no
    // kind). A PNG or CSV file of an earlier
    // run is replaced.
    void outputsThatAreNotFiles_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("CSV") << "--csv" << QByteArray("frequency_hz,me.wav\r\n");
        QTest::newRow("PNG") << "--png" << QByteArray("\x89PNG");
        QTest::newRow("report, a PDF") << "--report" << QByteArray("%PDF-");
    }
    void outputsThatAreNotFiles()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, start);
        // The command sees a path, not the dash that stands for standard output, so this goes
        // through the handling of named outputs and must cope with a target that cannot be
        // replaced by renaming.
        const TLtasRun run = RunLtasCommand({option, QStringLiteral("/dev/stdout"), QStringLiteral("me.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.startsWith(start));

        // This part is the same for each row. QFile::copy does not overwrite, so the copy has to
        // be removed at the end of the function for the next row to start again from old.csv.
        QFile::copy(path("old.csv"), path("earlier.csv"));
        const TLtasRun again = RunLtasCommand({QStringLiteral("--csv"), QStringLiteral("earlier.csv"),
                                               QStringLiteral("me.wav")},
                                              FDir.path());
        QCOMPARE(again.ExitCode, 0);
        QFile replaced(path("earlier.csv"));
        QVERIFY(replaced.open(QIODevice::ReadOnly));
        QVERIFY(replaced.readAll().startsWith("frequency_hz,me.wav\r\n"));
        QVERIFY(QFile::remove(path("earlier.csv")));
    }

    // Without --png and --csv the CSV goes to standard output: a header, one
    // row per chart point, the frequency and one column per file, the values
    // of the in-process average. The converted 44.1 kHz file has no value
    // above the conversion's band (7828 Hz, point 501).
    void csvOnStandardOutput_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("points");
        // The number of rows in which the second file has a value. The last is point 501, at 501 *
        // 15.625 = 7828.125 Hz, so 502 points of 512 are filled with --8000, while the narrow band
        // is filled completely.
        QTest::addColumn<int>("templatePoints");
        QTest::addColumn<TAverageMethod>("method");
        QTest::newRow("0-4000 Hz") << QStringList() << 256 << 256 << TAverageMethod::Voice;
        QTest::newRow("0-8000 Hz") << QStringList{QStringLiteral("--8000")} << 512 << 502 << TAverageMethod::Voice;
        QTest::newRow("--csv -") << QStringList{QStringLiteral("--csv"), QStringLiteral("-")} << 256 << 256
                                 << TAverageMethod::Voice;
        QTest::newRow("as the live chart, 0-8000 Hz")
            << QStringList{QStringLiteral("--chart-average"), QStringLiteral("--8000")} << 512 << 502
            << TAverageMethod::Chart;
    }
    void csvOnStandardOutput()
    {
        QFETCH(QStringList, options);
        QFETCH(int, points);
        QFETCH(int, templatePoints);
        QFETCH(TAverageMethod, method);
        // Gate 0 lets each block count, as WholeFileAverage does; with another gate the two
        // averages could be taken over different blocks and the values would not be comparable.
        const TLtasRun run = RunLtasCommand(options
                                                + QStringList{QStringLiteral("--gate"), QStringLiteral("0"),
                                                              QStringLiteral("me.wav"), QStringLiteral("teacher.flac")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QList<QByteArray> lines = run.Out.split('\n');
        // Splitting at the newline leaves the carriage return on each line, which is why the
        // header is compared with a trailing one and the rows are trimmed.
        QCOMPARE(lines.size(), points + 2); // header, points, empty after the last CRLF
        QCOMPARE(lines[0], QByteArray("frequency_hz,me.wav,teacher.flac\r"));
        const std::vector<double> me = WholeFileAverage(path("me.wav"), points, method);
        const std::vector<double> teacher = WholeFileAverage(path("teacher.flac"), points, method);
        for (int i = 0; i < points; ++i) {
            const QList<QByteArray> fields = lines[i + 1].trimmed().split(',');
            QCOMPARE(fields.size(), 3);
            // An exact comparison works here: points are 16000 / 1024 = 15.625 Hz apart, and both
            // that step and its multiples are exact in binary and need no more than three
            // decimals.
            QCOMPARE(fields[0].toDouble(), i * 15.625);
            // The tolerance is half a unit in the fourth decimal, which allows for the rounding of
            // the printed number and for nothing more.
            QVERIFY(std::abs(fields[1].toDouble() - me[std::size_t(i)]) <= 5e-5);
            if (i < templatePoints)
                QVERIFY(std::abs(fields[2].toDouble() - teacher[std::size_t(i)]) <= 5e-5);
            else
                QVERIFY(fields[2].isEmpty());
        }
        const bool chart = method == TAverageMethod::Chart;
        const QString averaged = QStringLiteral(
            "vorlena-ltas: %1: %2 of %2 blocks averaged (power%3), noise gate 0 (given)");
        const QString how = chart ? QStringLiteral(", as the live chart") : QString();
        // The block counts agree for both files although their rates differ: each lasts 3 s, and
        // the blocks are counted after conversion.
        QStringList reports{averaged.arg(QStringLiteral("me.wav")).arg(chart ? 93 : 46).arg(how),
                            averaged.arg(QStringLiteral("teacher.flac")).arg(chart ? 93 : 46).arg(how)};
        if (templatePoints < points)
            reports.append(
                QStringLiteral("vorlena-ltas: teacher.flac: recorded at 44100 Hz, so it has no level above 7828 Hz"));
        // The whole list is compared, so the order matters too: both averages come first, then the
        // note on the band.
        QCOMPARE(run.ReportLines(), reports);
    }

    // The values below 4000 Hz are the same with --8000, though the gate's
    // peak of the second half lies above 4000 Hz.
    void narrowIsTheStartOfWide_data()
    {
        QTest::addColumn<QStringList>("method");
        QTest::newRow("tapered window") << QStringList();
        QTest::newRow("as the live chart") << QStringList{QStringLiteral("--chart-average")};
    }
    void narrowIsTheStartOfWide()
    {
        QFETCH(QStringList, method);
        // No gate is given, so the command's own choice takes effect. A gate judged only on the
        // band shown would see the weak 1000 Hz tone in the second half and miss the strong 6000
        // Hz one.
        const TLtasRun narrow = RunLtasCommand(method + QStringList{QStringLiteral("high.wav")}, FDir.path());
        const TLtasRun wide = RunLtasCommand(method + QStringList{QStringLiteral("--8000"), QStringLiteral("high.wav")},
                                             FDir.path());
        QCOMPARE(narrow.ExitCode, 0);
        QCOMPARE(wide.ExitCode, 0);
        const QList<QByteArray> narrowRows = narrow.Out.split('\n');
        const QList<QByteArray> wideRows = wide.Out.split('\n');
        QCOMPARE(narrowRows.size(), 256 + 2);
        QCOMPARE(wideRows.size(), 512 + 2);
        // The header and the 256 rows from 0 to 3984.375 Hz must agree byte for byte.
        QCOMPARE(wideRows.mid(0, 256 + 1), narrowRows.mid(0, 256 + 1));
        // Equal reports mean that the same number of blocks passed the same gate in both runs.
        QCOMPARE(narrow.ReportLines(), wide.ReportLines());
    }

    // A file at 8000 Hz has no row above its band; its band is reported.
    void nothingAboveTheBand()
    {
        const TLtasRun run = RunLtasCommand({QStringLiteral("--8000"), QStringLiteral("phone.wav")}, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QList<QByteArray> rows = run.Out.trimmed().split('\n');
        // One header and points 0 to 250, since 250 * 15.625 = 3906.25. With a single input the
        // rows above its band are left out, whereas a second file's missing values become empty
        // fields.
        QCOMPARE(rows.size(), 1 + 251); // 0 .. 3906.25 Hz
        QVERIFY(rows.last().startsWith("3906.250,"));
        QVERIFY(run.ReportLines().contains(
            QStringLiteral("vorlena-ltas: phone.wav: recorded at 8000 Hz, so it has no level above 3906 Hz")));
    }

    // --png - writes the picture to standard output, never a file named -.
    void pictureToStandardOutput()
    {
        const TLtasRun run = RunLtasCommand({QStringLiteral("--png"), QStringLiteral("-"), QStringLiteral("me.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.startsWith("\x89PNG"));
        // A dash taken for a file name would still end with status 0, so the folder is checked as
        // well.
        QVERIFY(!QFile::exists(path("-")));
        // Decoding the bytes shows that the picture is complete, which its first four bytes alone
        // do not.
        QCOMPARE(QImage::fromData(run.Out).size(), QSize(1200, 600));
    }

    // --channel reads one channel: the left of cancel.wav is me.wav.
    void channelPicksOne()
    {
        const TLtasRun left = RunLtasCommand({QStringLiteral("--channel"), QStringLiteral("1"),
                                              QStringLiteral("cancel.wav")},
                                             FDir.path());
        const TLtasRun me = RunLtasCommand({QStringLiteral("me.wav")}, FDir.path());
        QCOMPARE(left.ExitCode, 0);
        // The comparison starts at the first newline because the header line holds the file's
        // name. The remaining bytes must be identical, so the left channel is used at its full
        // level, not halved as in a mix.
        QCOMPARE(left.Out.mid(left.Out.indexOf('\n')), me.Out.mid(me.Out.indexOf('\n')));
    }

    // More than 1 % of the samples at full scale is warned of.
    void clippingIsWarned()
    {
        // The crests of 34000 are cut to full scale, while the samples beside them, at about
        // 31400, are not. That makes 2 of 16 samples, and the 12.5 % is reported rounded to 13 %.
        const TLtasRun run = RunLtasCommand({QStringLiteral("clipped.wav")}, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.ReportLines().contains(
                     QStringLiteral("vorlena-ltas: clipped.wav: warning: 13 % of the samples are at "
                                    "full scale: levels above 2 kHz are not to be trusted")),
                 run.Err.constData());
    }

    // Run from cron or ssh, without XDG_RUNTIME_DIR, nothing but its own lines.
    void noWarningWithoutRuntimeFolder()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const TLtasRun run = RunLtasCommand({QStringLiteral("--png"), QStringLiteral("plain.png"),
                                             QStringLiteral("me.wav")},
                                            FDir.path(), environment);
        QCOMPARE(run.ExitCode, 0);
        // The raw error output is split here and compared with the report lines, so any text from
        // a library or from Qt that is not a report of the command makes the two differ.
        QCOMPARE(QString::fromUtf8(run.Err).split(QLatin1Char('\n'), Qt::SkipEmptyParts), run.ReportLines());
        QFile::remove(path("plain.png"));
    }

    // The measures' CSV: its header and one row per measure in this order;
    // the readable table goes to standard output when no other output is
    // asked for.
    void measuresCsvAndTable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("tableOnOutput");
        // With the dash the measures take standard output, so the readable table is expected on
        // standard error.
        QTest::newRow("to standard output")
            << QStringList{QStringLiteral("--measures"), QStringLiteral("-"), QStringLiteral("phone.wav")}
            << QByteArray("measure,phone.wav") << false;
        QTest::newRow("to a file") << QStringList{QStringLiteral("--measures"), QStringLiteral("m.csv"),
                                                  QStringLiteral("phone.wav")}
                                   << QByteArray("measure,phone.wav") << true;
        // Asking for a picture also moves the table to standard error, although the picture goes
        // to a file and standard output stays free.
        QTest::newRow("to a file, with a picture")
            << QStringList{QStringLiteral("--measures"), QStringLiteral("m.csv"), QStringLiteral("--png"),
                           QStringLiteral("m.png"), QStringLiteral("phone.wav")}
            << QByteArray("measure,phone.wav") << false;
        // A second recording adds its own column and a difference column, so each row must hold
        // four fields.
        QTest::newRow("with a template") << QStringList{QStringLiteral("--measures=m.csv"), QStringLiteral("--csv"),
                                                        QStringLiteral("-"), QStringLiteral("phone.wav"),
                                                        QStringLiteral("me.wav")}
                                         << QByteArray("measure,phone.wav,me.wav,difference") << false;
        // The measures come from the tapered power average whatever the
        // picture's and the CSV's average.
        QTest::newRow("with the amplitude average")
            << QStringList{QStringLiteral("--average"), QStringLiteral("amplitude"), QStringLiteral("--measures"),
                           QStringLiteral("m.csv"), QStringLiteral("phone.wav")}
            << QByteArray("measure,phone.wav") << true;
        QTest::newRow("with the live chart's average")
            << QStringList{QStringLiteral("--chart-average"), QStringLiteral("--measures"), QStringLiteral("m.csv"),
                           QStringLiteral("phone.wav")}
            << QByteArray("measure,phone.wav") << true;
        // Unlike a picture, a report leaves the table on standard output.
        QTest::newRow("with a report") << QStringList{QStringLiteral("--measures"), QStringLiteral("m.csv"),
                                                      QStringLiteral("--report"), QStringLiteral("m.pdf"),
                                                      QStringLiteral("phone.wav")}
                                       << QByteArray("measure,phone.wav") << true;
    }
    void measuresCsvAndTable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, header);
        QFETCH(bool, tableOnOutput);
        // A file left by the previous row would otherwise be read as this run's result if the
        // command wrote nothing.
        QFile::remove(path("m.csv"));
        const TLtasRun run = RunLtasCommand(arguments, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        // Standard output holds the measures only in the row that asks for them there; in the
        // others it is replaced by the content of m.csv.
        QByteArray csv = run.Out;
        if (arguments.contains(QStringLiteral("m.csv")) || arguments.contains(QStringLiteral("--measures=m.csv"))) {
            QFile file(path("m.csv"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            csv = file.readAll();
        }
        const QList<QByteArray> rows = csv.trimmed().split('\n');
        // The order is part of the format: names are compared by position, so a new measure has to
        // be added here at the place where the command writes it.
        const QByteArrayList names{"alpha_ratio_db",
                                   "hammarberg_index_db",
                                   "energy_ratio_2_4k_db",
                                   "ltas_slope_db",
                                   "f0_median_hz",
                                   "f0_p5_hz",
                                   "f0_p95_hz",
                                   "f0_median_note",
                                   "voiced_fraction",
                                   "cpps_db",
                                   "hnr_db",
                                   "jitter_local_pct",
                                   "shimmer_local_pct",
                                   "vibrato_rate_hz",
                                   "vibrato_extent_cents"};
        QCOMPARE(rows.size(), names.size() + 1);
        QCOMPARE(rows[0].trimmed(), header);
        QMap<QByteArray, QByteArrayList> values;
        for (int i = 0; i < names.size(); ++i) {
            const QByteArrayList fields = rows[i + 1].trimmed().split(',');
            QCOMPARE(fields[0], names[i]);
            // The header sets the number of fields. A measure without a value still keeps its
            // commas, so the columns stay aligned.
            QCOMPARE(fields.size(), header.count(',') + 1);
            // The name is dropped, so first() below is the value of phone.wav, with or without a
            // template.
            values[names[i]] = fields.mid(1);
        }
        // 1 .. 5 kHz and 2 .. 5 kHz lie above the Nyquist frequency of 8 kHz.
        QCOMPARE(values["alpha_ratio_db"].first(), QByteArray());
        QCOMPARE(values["hammarberg_index_db"].first(), QByteArray());
        // The slope must have a value even here, so a file of 8000 Hz does not lose its measures
        // as a whole.
        QVERIFY(!values["ltas_slope_db"].first().isEmpty());
        QVERIFY2(std::abs(values["f0_median_hz"].first().toDouble() - 150) < 1,
                 values["f0_median_hz"].first().constData());
        // 150 Hz is 37 cents above D3 (146.83 Hz).
        QVERIFY2(values["f0_median_note"].first().startsWith("D3+3"), values["f0_median_note"].first().constData());
        // The harmonics run unbroken from the first sample to the last, so the whole file counts
        // as voiced.
        QCOMPARE(values["voiced_fraction"].first().toDouble(), 1.0);
        // The table must be on the stream the row names and absent from the other, hence the two
        // checks with the streams swapped.
        const QByteArray table = tableOnOutput ? run.Out : run.Err;
        QVERIFY2(table.contains("pitch median (note)") && table.contains("D3+3"), table.constData());
        QVERIFY(!(tableOnOutput ? run.Err : run.Out).contains("pitch median (note)"));
    }

    // --from and --to choose the blocks: one second of 16 000 samples holds
    // 31 whole blocks of the live chart, and 15 steps of the tapered window.
    void rangeChoosesTheBlocks_data()
    {
        QTest::addColumn<QStringList>("method");
        QTest::addColumn<QString>("report");
        QTest::newRow("tapered window")
            << QStringList() << "vorlena-ltas: me.wav: 15 of 15 blocks averaged (power), noise gate 0 (given)";
        QTest::newRow("as the live chart")
            << QStringList{QStringLiteral("--chart-average")}
            << "vorlena-ltas: me.wav: 31 of 31 blocks averaged (power, as the live chart), noise gate 0 (given)";
    }
    void rangeChoosesTheBlocks()
    {
        QFETCH(QStringList, method);
        QFETCH(QString, report);
        // One second is 16000 samples: 16000 / 512 = 31.25 and 16000 / 1024 = 15.625, and the
        // incomplete last block is dropped in both cases.
        const TLtasRun run = RunLtasCommand(method
                                                + QStringList{QStringLiteral("--from"), QStringLiteral("1"),
                                                              QStringLiteral("--to"), QStringLiteral("2"),
                                                              QStringLiteral("--gate=0"), QStringLiteral("me.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.ReportLines(), QStringList{report});
    }

    // Asked for files, it writes them and nothing to standard output; the
    // picture has the asked size, by default one that reads on a screen and
    // on paper, and the program's chart's size in the chart's look.
    void filesOfTheAskedSize_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QStringList() << QSize(1200, 600);
        QTest::newRow("--chart-average") << QStringList{QStringLiteral("--chart-average")} << QSize(693, 126);
        QTest::newRow("--chart-average --size 320x90")
            << QStringList{QStringLiteral("--chart-average"), QStringLiteral("--size"), QStringLiteral("320x90")}
            << QSize(320, 90);
        QTest::newRow("--size 320x90") << QStringList{QStringLiteral("--size"), QStringLiteral("320x90")}
                                       << QSize(320, 90);
        QTest::newRow("--size=1x1") << QStringList{QStringLiteral("--size=1x1")} << QSize(1, 1);
    }
    void filesOfTheAskedSize()
    {
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        QDir out(FDir.filePath(QStringLiteral("out")));
        // The subfolder is rebuilt for each row, so the count of files at the end covers this run
        // alone.
        out.removeRecursively();
        QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("out")));
        // Both outputs are asked for in one run, so the size option must affect the picture while
        // the CSV keeps its usual rows.
        const TLtasRun run = RunLtasCommand(options
                                                + QStringList{QStringLiteral("--png"), QStringLiteral("out/ltas.png"),
                                                              QStringLiteral("--csv"), QStringLiteral("out/ltas.csv"),
                                                              QStringLiteral("--gate"), QStringLiteral("0"),
                                                              QStringLiteral("me.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        // A CSV goes to standard output by default only when no output is named; here files are
        // named, so it must stay empty.
        QVERIFY(run.Out.isEmpty());
        QCOMPARE(QImage(out.filePath(QStringLiteral("ltas.png"))).size(), size);
        QFile csv(out.filePath(QStringLiteral("ltas.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().startsWith("frequency_hz,me.wav\r\n0.000,"));
        QCOMPARE(out.entryList(QDir::Files).size(), 2); // no temporary file left behind
    }

    // A long file shows its progress on a terminal (here the pseudo-terminal
    // of script(1)), and never when standard error is a pipe or a file.
    void progressOnlyOnATerminal()
    {
        // Forty seconds are 640000 samples, or exactly 625 steps of 1024, which is the count
        // expected below.
        WriteSound(path("long.wav"), Wav16, 16000, 1, 40.0, [](double t, int) { return Tone(1000, 8000, t); });
        const TLtasRun piped = RunLtasCommand({QStringLiteral("--gate=0"), QStringLiteral("long.wav")}, FDir.path());
        QCOMPARE(piped.ExitCode, 0);
        // Progress is redrawn on one line with carriage returns, so a single one in the error
        // output would mean that it was shown.
        QVERIFY(!piped.Err.contains('\r'));

        QProcess terminal;
        terminal.setWorkingDirectory(FDir.path());
        // script runs the command on a pseudo-terminal and copies what appears there to its own
        // standard output. The option e passes on the command's exit code, and /dev/null takes the
        // place of the typescript file.
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qec"),
                        QStringLiteral("'%1' --gate=0 --csv long.csv long.wav").arg(QStringLiteral(VORLENA_LTAS)),
                        QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(60000));
        QCOMPARE(terminal.exitCode(), 0);
        const QByteArray shown = terminal.readAllStandardOutput();
        // At least five updates are wanted, not an exact number, since how often the line is
        // redrawn may depend on the speed of the machine.
        QVERIFY2(shown.count("\rvorlena-ltas: long.wav ") >= 5, shown.constData());
        QVERIFY(shown.contains("\rvorlena-ltas: long.wav 100%"));
        QVERIFY(shown.contains("vorlena-ltas: long.wav: 625 of 625 blocks averaged"));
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
        // Status 2 goes with a command line that cannot be carried out as given, status 1 with a
        // file that cannot be read, analysed or written. The reason is matched as a beginning, so
        // a row may stop before text that varies, such as the system's or libsndfile's own
        // message.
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
        // Equal times count as empty: the end has to lie after the start.
        row("empty range",
            {QStringLiteral("--from"), QStringLiteral("2"), QStringLiteral("--to"), QStringLiteral("2"), me}, 2,
            "empty range: --to 2 is not after --from 2");
        // The same name is both output and input. The command must notice this before it opens
        // anything for writing, or the recording would be lost.
        row("png over the input", {QStringLiteral("--png"), me, me}, 2,
            "will not overwrite the input me.wav with a PNG picture; did you mean --png chart.png me.wav?");
        // The picture's or the CSV's name left out: the recordings stay.
        row("recording as the picture's name", {QStringLiteral("--png"), me, QStringLiteral("teacher.flac")}, 2,
            "will not replace me.wav, which exists and is not a PNG picture by its name; "
            "did you mean --png chart.png me.wav teacher.flac?");
        row("recording as the CSV's name", {QStringLiteral("--csv"), QStringLiteral("teacher.flac"), me}, 2,
            "will not replace teacher.flac, which exists and is not a CSV file by its name; "
            "did you mean --csv ltas.csv teacher.flac me.wav?");
        row("picture over a CSV", {QStringLiteral("--gate=0"), QStringLiteral("--png"), QStringLiteral("old.csv"), me},
            2, "will not replace old.csv, which exists and is not a PNG picture by its name");
        // The name ends in .png, so only following the link reveals the recording behind it. The
        // reason stops before the target's path, which differs from run to run.
        row("picture through a link to a recording",
            {QStringLiteral("--gate=0"), QStringLiteral("--png"), QStringLiteral("link.png"), me}, 2,
            "will not replace link.png, a link to ");
        row("output is a folder", {QStringLiteral("--csv"), QStringLiteral("."), me}, 2,
            "--csv .: that is a folder; give the name of a CSV file to write in it");
        row("bad average", {QStringLiteral("--average"), QStringLiteral("loud"), me}, 2,
            "--average needs power or amplitude, not \"loud\"");
        // The output is written with a leading ./ and the input without, so comparing the two
        // strings would not find that they are one file.
        row("csv over the template",
            {QStringLiteral("--csv"), QStringLiteral("./teacher.flac"), me, QStringLiteral("teacher.flac")}, 2,
            "will not overwrite the input teacher.flac");
        // Careless lines: an output named as another kind, given twice, or
        // forgotten, so the recording was taken for it.
        row("measures into a new picture's name", {QStringLiteral("--measures"), QStringLiteral("new.png"), me}, 2,
            "--measures new.png: the name of a CSV file ends in .csv");
        row("measures into a new recording's name",
            {QStringLiteral("--measures"), QStringLiteral("take.wav"), me, QStringLiteral("teacher.flac")}, 2,
            "--measures take.wav: the name of a CSV file ends in .csv");
        row("measures over a recording, two more given",
            {QStringLiteral("--measures"), me, QStringLiteral("teacher.flac"), QStringLiteral("phone.wav")}, 2,
            "will not replace me.wav, which exists and is not a CSV file by its name; "
            "did you mean --measures measures.csv me.wav teacher.flac phone.wav?");
        // The file does not exist, so nothing would be lost; the suffix is checked for new names
        // too.
        row("CSV into a picture's name", {QStringLiteral("--csv"), QStringLiteral("ltas.png"), me}, 2,
            "--csv ltas.png: the name of a CSV file ends in .csv");
        row("picture with no suffix", {QStringLiteral("--png"), QStringLiteral("chart"), me}, 2,
            "--png chart: the name of a PNG picture ends in .png");
        row("picture given twice",
            {QStringLiteral("--png"), QStringLiteral("a.png"), QStringLiteral("--png=b.png"), me}, 2,
            "--png is given twice; give it once");
        row("gate given twice", {QStringLiteral("--gate"), QStringLiteral("0"), QStringLiteral("--gate=9"), me}, 2,
            "--gate is given twice");
        // The existing recording was swallowed as the option's value, so the message says where it
        // went. In the next row the value is a new picture's name, and the plain message is
        // enough.
        row("measures' output forgotten", {QStringLiteral("--measures"), me}, 2,
            "no input file: me.wav was taken as the output of --measures");
        row("input forgotten", {QStringLiteral("--png"), QStringLiteral("new.png")}, 2, "no input file (see --help)");
        row("header says 1 Hz", {QStringLiteral("onehz.wav")}, 1,
            "cannot read onehz.wav: its header says 1 Hz, a rate no recording has (1000 Hz to 1 MHz): the header is "
            "damaged");
        row("header says 2 MHz", {QStringLiteral("twomhz.wav")}, 1,
            "cannot read twomhz.wav: its header says 2000000 Hz, a rate no recording has");
        // The file as a whole is not silent, so it gets another message than silence.wav. Its one
        // sample, number 47999, lies behind the 46 steps, which end at 47104.
        row("silent but for its last sample", {QStringLiteral("lastonly.wav")}, 1,
            "lastonly.wav: none of its 46 blocks holds sound");
        // Neither name has a suffix that fits its kind, yet the reason expected is the clash of
        // names, so that check has to come before the one on suffixes.
        row("png and csv the same",
            {QStringLiteral("--png"), QStringLiteral("x"), QStringLiteral("--csv"), QStringLiteral("x"), me}, 2,
            "--png and --csv name the same file x");
        row("missing file", {QStringLiteral("absent.wav")}, 1, "absent.wav: no such file");
        row("empty file", {QStringLiteral("empty.wav")}, 1, "empty.wav is empty (0 bytes)");
        // Left plus right is 0 for each frame here, so the mix would look like silence. The
        // message has to name the real cause and offer the way out.
        row("channels that cancel", {QStringLiteral("cancel.wav")}, 1,
            "cancel.wav: its 2 channels cancel each other out when mixed to mono (one is the other upside down); "
            "choose one with --channel 1 .. --channel 2");
        // The channel number itself is valid and only the file shows that it is too high, but the
        // status is still that of a wrong command line.
        row("no such channel", {QStringLiteral("--channel=3"), QStringLiteral("cancel.wav")}, 2,
            "cancel.wav has 2 channel(s): there is no channel 3");
        row("channel 0", {QStringLiteral("--channel"), QStringLiteral("0"), me}, 2,
            "--channel needs a channel number, 1 or more, not \"0\"");
        // The suffix is right, so the decision rests on how the file begins. This protects a table
        // of the user's own that happens to end in .csv.
        row("the user's own CSV", {QStringLiteral("--csv"), QStringLiteral("notes.csv"), me}, 2,
            "will not replace notes.csv, which is not a CSV file this command wrote (it does not start with "
            "\"frequency_hz,\"); give a new name");
        // The command does write files that start like old.csv, but not for this option: each kind
        // of CSV may replace only its own kind.
        row("measures over a spectrum's CSV", {QStringLiteral("--measures"), QStringLiteral("old.csv"), me}, 2,
            "will not replace old.csv, which is not a CSV file this command wrote (it does not start with \"measure,\")");
        row("two outputs on standard output",
            {QStringLiteral("--png"), QStringLiteral("-"), QStringLiteral("--csv"), QStringLiteral("-"), me}, 2,
            "only one output can go to standard output (-)");
        row("measures and CSV the same",
            {QStringLiteral("--measures"), QStringLiteral("x.csv"), QStringLiteral("--csv"), QStringLiteral("x.csv"),
             me},
            2, "--csv and --measures name the same file x.csv");
        row("not a sound file", {QStringLiteral("garbage.wav")}, 1, "cannot read garbage.wav: ");
        row("damaged Ogg Vorbis", {QStringLiteral("damaged.ogg")}, 1, "cannot read damaged.ogg: ");
        row("a folder", {QStringLiteral(".")}, 1, "cannot read .: it is a folder, not a sound file");
        row("silence", {QStringLiteral("silence.wav")}, 1, "silence.wav is silent: every sample of its 46 blocks is 0");
        // Gate 0 shuts out no block, so this refusal must come from a check for silence that does
        // not depend on the gate.
        row("silence, gate 0, as the live chart",
            {QStringLiteral("--chart-average"), QStringLiteral("--gate=0"), QStringLiteral("silence.wav")}, 1,
            "silence.wav is silent: every sample of its 93 blocks is 0");
        // Frame 24000 of 16000 a second is at 1.500000 s. Reporting the place lets the user find
        // the damaged spot.
        row("not a number", {QStringLiteral("nan.wav")}, 1, "nan.wav: the sample at 1.500000 s is not a number");
        row("infinite", {QStringLiteral("inf.wav")}, 1, "inf.wav: the sample at 1.500000 s is infinite");
        // 1e30 in 16-bit units divided by 32768 is about 3.05e+25.
        row("far beyond full scale", {QStringLiteral("huge.wav")}, 1,
            "huge.wav: the sample at 1.500000 s is 3.05e+25 times full scale");
        row("range past the end", {QStringLiteral("--from"), QStringLiteral("5"), me}, 1,
            "me.wav is 3 s long: from 5 s on there is nothing");
        // The range is 0.00001 s long, which at 16000 Hz is 0.16 of a sample.
        row("range within one sample",
            {QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("--to"), QStringLiteral("1.00001"), me}, 1,
            "me.wav: the range 1 s .. 1.00001 s holds no sample");
        row("shorter than a block", {QStringLiteral("click.wav")}, 1, "click.wav: the range is shorter than one block");
        // The gate is far above what a tone of amplitude 8000 reaches, and the reason says both
        // how many blocks were tried and where the gate came from.
        row("no block above a given gate", {QStringLiteral("--gate"), QStringLiteral("40000"), me}, 1,
            "me.wav: no block of 46 reaches the noise gate 40000 (given); give a lower --gate");
        // A steady tone from the first block on calibrates the gate above
        // itself, as it would in the program.
        row("no block above the calibrated gate",
            {QStringLiteral("--chart-average"), QStringLiteral("--gate"), QStringLiteral("start"), me}, 1,
            "me.wav: no block of 93 reaches the noise gate 4970 (calibrated on the first blocks)");
        // The first file is read without trouble, but the test accepts one line only, so its
        // report must not appear when the run fails later.
        row("second file fails", {QStringLiteral("--gate=0"), me, QStringLiteral("absent.flac")}, 1,
            "absent.flac: no such file");
        // The analysis itself can succeed and the failure comes with the output. Again only the
        // error may be reported.
        row("output folder missing",
            {QStringLiteral("--gate=0"), QStringLiteral("--csv"), QStringLiteral("no/such.csv"), me}, 1,
            "cannot write no/such.csv: ");
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        const QDir dir(FDir.path());
        // Taken for each row just before the run, so files left in the folder by other tests do
        // not matter; only a change made by this run does.
        const auto before = Snapshot(dir);
        const TLtasRun run = RunLtasCommand(arguments, FDir.path());
        QCOMPARE(run.ExitCode, exitCode);
        const QStringList lines = run.ReportLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("vorlena-ltas: ") + reason), qPrintable(lines[0]));
        QVERIFY(run.Out.isEmpty());
        // Equal maps mean the same names and the same digests, so an added, removed or altered
        // file fails the row.
        QCOMPARE(Snapshot(dir), before);
    }

    // An output that does not fit fails the run with the system's reason and
    // leaves what was there: no file, no cut one, no temporary one, an
    // earlier output as it was. A disk that fills part way through the
    // write is the case a single write does not report.
    void outputThatDoesNotFit_data()
    {
        QTest::addColumn<QString>("room");
        // Used by the rows with a full filesystem only; the rows with a size limit pass 0 and
        // their script ignores it.
        QTest::addColumn<int>("freeBytes");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("earlier"); // an earlier o.csv; empty: none
        QTest::addColumn<QString>("reason");
        const QString disk = QStringLiteral("full filesystem");
        const QString limit = QStringLiteral("file size limit");
        const QString noSpace = QStringLiteral("No space left on device");
        const QStringList csv{QStringLiteral("--csv"), QStringLiteral("o.csv")};
        // The large size makes the PNG outgrow the 4096 bytes left free, so the disk fills while
        // it is being written.
        const QStringList png{QStringLiteral("--png"), QStringLiteral("o.png"), QStringLiteral("--size=2000x1000")};
        const QByteArray earlier("frequency_hz,earlier.wav\r\n");
        QTest::newRow("CSV, disk full") << disk << 0 << csv << QByteArray() << "cannot write o.csv: " + noSpace;
        QTest::newRow("CSV, disk fills part way")
            << disk << 4096 << csv << QByteArray() << "cannot write o.csv: " + noSpace;
        QTest::newRow("CSV over an earlier one, disk fills part way")
            << disk << 4096 << csv << earlier << "cannot write o.csv: " + noSpace;
        QTest::newRow("picture, disk fills part way")
            << disk << 4096 << png << QByteArray() << "cannot write o.png: " + noSpace;
        // Together: the picture fits, the CSV after it does not, so neither is put in place.
        QTest::newRow("picture fits, CSV over an earlier one does not")
            << disk << 8192
            << QStringList{QStringLiteral("--png"), QStringLiteral("o.png"), QStringLiteral("--size=1x1"),
                           QStringLiteral("--csv"), QStringLiteral("o.csv")}
            << earlier << "cannot write o.csv: " + noSpace;
        QTest::newRow("measures, disk full")
            << disk << 0 << QStringList{QStringLiteral("--measures"), QStringLiteral("o.csv")} << QByteArray()
            << "cannot write o.csv: " + noSpace;
        QTest::newRow("CSV past the file size limit")
            << limit << 0 << csv << QByteArray() << QStringLiteral("cannot write o.csv: File too large");
    }
    void outputThatDoesNotFit()
    {
        QFETCH(QString, room);
        QFETCH(int, freeBytes);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, earlier);
        QFETCH(QString, reason);
        // A folder for this row alone: "disk" is where the command runs, "seed" holds what must be
        // there beforehand, and "left" receives what is there afterwards.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QDir dir(work.path());
        for (const char* name : {"disk", "seed", "left"})
            QVERIFY(dir.mkdir(QString::fromUtf8(name)));
        if (!earlier.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("seed/o.csv")));
            // Comparing the size written also catches a short write, which would make the later
            // comparison of contents meaningless.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        }
        // Started with the disk, the free bytes, the files to put there
        // first and the folder to copy what is left to; it runs the command
        // on the disk and copies out all but the filling.
        const QString start = QStringLiteral("disk=$1 free=$2 seed=$3 left=$4\nshift 4\n");
        // The status is saved first because the copying would overwrite it. ls -A also lists names
        // that start with a dot, so a forgotten temporary file is copied out and found by the
        // check on "left".
        const QString end = QStringLiteral(
            "status=$?\n"
            "for name in $(ls -A); do [ \"$name\" = fill ] || cp \"$name\" \"$left/\"; done\n"
            "exit $status\n");
        QStringList wrapper;
        if (room == QLatin1String("full filesystem")) {
            // A small filesystem of its own, mounted where only this run
            // sees it, filled to `free` bytes.
            const QString script = start
                + QStringLiteral("mount -t tmpfs -o size=64k vorlena-test \"$disk\" || exit 125\n"
                                 "cp -R \"$seed/.\" \"$disk/\"\n"
                                 "head -c 1048576 /dev/zero >\"$disk/fill\" 2>/dev/null\n"
                                 "truncate -s -\"$free\" \"$disk/fill\"\n"
                                 "cd \"$disk\" && \"$@\"\n")
                + end;
            wrapper = mountingWrapper();
            if (wrapper.isEmpty())
                QSKIP("no filesystem of its own can be mounted here (unshare --mount, mount -t tmpfs)");
            wrapper << QStringLiteral("sh") << QStringLiteral("-c") << script;
        } else {
            // 1 block of 512 bytes at most per file, reported as an error
            // instead of the signal that would end the command.
            const QString script = start
                + QStringLiteral("cp -R \"$seed/.\" \"$disk/\"\n"
                                 "cd \"$disk\" && (trap '' XFSZ; ulimit -f 1 && exec \"$@\")\n")
                + end;
            wrapper = {QStringLiteral("sh"), QStringLiteral("-c"), script};
        }
        // The word sh after the script becomes its $0, so the four values that follow are $1 to $4
        // as the script expects, and the command comes behind them.
        wrapper << QStringLiteral("sh") << dir.filePath(QStringLiteral("disk")) << QString::number(freeBytes)
                << dir.filePath(QStringLiteral("seed")) << dir.filePath(QStringLiteral("left"));
        // The recording is given by its full path, since the script changes to the small disk,
        // where there is no me.wav.
        const TLtasRun run = RunLtasCommandThrough(wrapper,
                                                   QStringList{QStringLiteral("--gate=0")} + arguments
                                                       + QStringList{path("me.wav")},
                                                   work.path());
        // Checked before the exit code, so that a failure of the wrapper itself, such as a mount
        // that did not work, is shown with its error text.
        QVERIFY2(run.ReportLines() == QStringList{QStringLiteral("vorlena-ltas: ") + reason}, run.Err.constData());
        QCOMPARE(run.ExitCode, 1);
        const QDir left(dir.filePath(QStringLiteral("left")));
        // Hidden files are included. Without an earlier output nothing at all may be left; with
        // one, just that file, whose bytes are compared next.
        QCOMPARE(left.entryList(QDir::Files | QDir::Hidden),
                 earlier.isEmpty() ? QStringList() : QStringList{QStringLiteral("o.csv")});
        if (!earlier.isEmpty()) {
            QFile kept(left.filePath(QStringLiteral("o.csv")));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), earlier);
        }
    }

    // Standard output, or a device named as the output, that takes nothing:
    // the same, with the device's reason.
    void outputToAFullDevice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        const auto row = [](const char* name, const QStringList& arguments, const char* reason) {
            QTest::newRow(name) << arguments << QString::fromUtf8(reason);
        };
        row("CSV", {QStringLiteral("--csv"), QStringLiteral("-")},
            "cannot write the CSV to standard output: No space left on device");
        row("picture", {QStringLiteral("--png"), QStringLiteral("-")},
            "cannot write the picture to standard output: No space left on device");
        row("measures", {QStringLiteral("--measures"), QStringLiteral("-")},
            "cannot write the measures to standard output: No space left on device");
        // The CSV goes to a file, but the table that accompanies it goes to standard output and
        // fails. The file must then not appear, or must keep its old content if an earlier test
        // has left one.
        row("measures table", {QStringLiteral("--measures"), QStringLiteral("m.csv")},
            "cannot write the measures table to standard output: No space left on device");
        row("device named", {QStringLiteral("--csv"), QStringLiteral("/dev/full")},
            "cannot write /dev/full: No space left on device");
        // Together: the file output is not put in place either.
        row("picture to a full device, CSV over an earlier one",
            {QStringLiteral("--csv"), QStringLiteral("old.csv"), QStringLiteral("--png"), QStringLiteral("/dev/full")},
            "cannot write /dev/full: No space left on device");
        row("measures table to a full standard output, measures over earlier ones",
            {QStringLiteral("--measures"), QStringLiteral("measures.csv")},
            "cannot write the measures table to standard output: No space left on device");
    }
    void outputToAFullDevice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        // /dev/full is a Linux device that refuses each write with the error for a full disk, so
        // the test needs no special rights but cannot run without it.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        const QDir dir(FDir.path());
        const auto before = Snapshot(dir);
        // Standard output is redirected in each row, even where the output is named, so rows whose
        // data goes elsewhere show that the command fails for the right target.
        const TLtasRun run = RunLtasCommandThrough({QStringLiteral("sh"), QStringLiteral("-c"),
                                                    QStringLiteral("exec \"$@\" >/dev/full"), QStringLiteral("sh")},
                                                   QStringList{QStringLiteral("--gate=0")} + arguments
                                                       + QStringList{QStringLiteral("me.wav")},
                                                   FDir.path());
        QVERIFY2(run.ReportLines() == QStringList{QStringLiteral("vorlena-ltas: ") + reason}, run.Err.constData());
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(Snapshot(dir), before);
        // The snapshot does not see hidden files. Counting them here against its size shows that
        // no temporary file with a leading dot has stayed behind.
        QCOMPARE(QDir(FDir.path()).entryList(QDir::Hidden | QDir::Files).size(), before.size());
    }

    // A file cut short, its header announcing 20 s of which 1 s is there:
    // analysed, with a warning naming both. An Ogg stream announces no
    // length; cut, it ends without its last page.
    void cutShortIsSaid_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        const QString announced = QStringLiteral(
            ": warning: cut short: its header announces 20.00 s, 1.00 s are there");
        // The announced length survives the cut because the header at the start of the file is
        // left alone.
        QTest::newRow("WAV") << Wav16 << "cut.wav" << announced;
        QTest::newRow("AIFF") << (SF_FORMAT_AIFF | SF_FORMAT_PCM_16) << "cut.aiff" << announced;
        QTest::newRow("Ogg") << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << "cut.ogg"
                             << ": warning: cut short: its Ogg stream stops after ";
    }
    void cutShortIsSaid()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString file = QDir(work.path()).filePath(name);
        WriteSound(file, format, 16000, 1, 20.0, [](double t, int) { return Tone(1000, 8000, t); });
        QFile cut(file);
        const qint64 size = cut.size();
        // PCM: the header and one second of samples; Ogg: its first half.
        const qint64 kept = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? size - 19 * 32000 : size / 2;
        QVERIFY(cut.resize(kept));
        const TLtasRun run = RunLtasCommand({QStringLiteral("--gate=0"), name}, work.path());
        QCOMPARE(run.ExitCode, 0);
        const QStringList reports = run.ReportLines();
        // The normal report comes first and the warning second; the run still succeeds, since a
        // cut recording can be analysed as far as it goes.
        QCOMPARE(reports.size(), 2);
        QVERIFY2(reports[1].startsWith(QStringLiteral("vorlena-ltas: ") + name + warning), qPrintable(reports[1]));
        QVERIFY(reports[1].endsWith(QStringLiteral("what is there is analysed")));
        // The one second left gives 15 whole steps. For Ogg no count is checked, because how much
        // sound half of the bytes hold depends on the encoder.
        if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
            QVERIFY2(reports[0].startsWith(QStringLiteral("vorlena-ltas: %1: 15 of 15 blocks").arg(name)),
                     qPrintable(reports[0]));
        // Five seconds lie within the announced length but past what is there in the PCM files.
        // The message therefore has to give the real length and explain why it differs from the
        // header's.
        const TLtasRun past = RunLtasCommand({QStringLiteral("--from=5"), name}, work.path());
        QCOMPARE(past.ExitCode, 1);
        if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
            QCOMPARE(past.ReportLines(),
                     QStringList{QStringLiteral("vorlena-ltas: %1 is 1 s long: from 5 s on there is nothing (it is cut "
                                                "short: its header announces 20.00 s)")
                                     .arg(name)});
        // Whole, the same file says nothing of the kind.
        WriteSound(file, format, 16000, 1, 20.0, [](double t, int) { return Tone(1000, 8000, t); });
        QCOMPARE(RunLtasCommand({QStringLiteral("--gate=0"), name}, work.path()).ReportLines().size(), 1);
    }

    // A name that is not UTF-8 (Latin-2 "nagranie\xb3.wav", as old Polish
    // disks hold) opens, and the output gets exactly the name given; the
    // reports name it by its bytes.
    void namesAreBytes()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The shell makes the names with printf, where octal 263 is the byte 0xB3. A QString
        // argument could not carry that lone byte, since it would be encoded as UTF-8 on its way
        // to the process. The script's $0 is the recording to copy, and "$@" is the command.
        const QString script = QStringLiteral("in=$(printf 'nagranie\\263.wav') out=$(printf 'wynik\\263.csv')\n"
                                              "cp \"$0\" \"$in\" && exec \"$@\" --gate=0 --csv \"$out\" \"$in\"");
        const TLtasRun run = RunLtasCommandThrough({QStringLiteral("sh"), QStringLiteral("-c"), script, path("me.wav")},
                                                   {}, work.path());
        // From here on std::filesystem and byte strings are used, because they hand over file
        // names as the system stores them.
        const std::string folder = QFile::encodeName(work.path()).toStdString();
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        std::string header;
        // Read before the files are removed, with the result kept for the checks that follow.
        const bool headerRead = bool(std::getline(std::ifstream(folder + "/wynik\xb3.csv"), header));
        // QTemporaryDir, which takes names as UTF-8, cannot remove them.
        for (const auto& name : names)
            std::filesystem::remove(folder + "/" + name);
        // The checks come after the removal because a failing one returns from the function, and
        // the files would then keep the folder from being deleted.
        QVERIFY2(run.ExitCode == 0, run.Err.constData());
        QVERIFY2(run.Err.startsWith("vorlena-ltas: nagranie\xb3.wav: 46 of 46 blocks averaged"), run.Err.constData());
        // Exactly these two names: no temporary file, and no second output under a re-encoded
        // name.
        QCOMPARE(names, (std::set<std::string>{"nagranie\xb3.wav", "wynik\xb3.csv"}));
        QVERIFY(headerRead);
        QCOMPARE(header, std::string("frequency_hz,nagranie\xb3.wav\r"));
    }

    // A recording whose name is not UTF-8 is a file like any other: read
    // again for the voice's own range and for its jitter and shimmer, so its
    // measures are those of the same recording under a UTF-8 name.
    void measuresOfANameThatIsNotUtf8()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QFile phone(path("phone.wav"));
        QVERIFY(phone.open(QIODevice::ReadOnly));
        // The bytes of phone.wav are handed over together with the odd name, so both runs analyse
        // the same sound.
        const TLtasRun run = RunLtasCommandOnName({QStringLiteral("--measures"), QStringLiteral("-")},
                                                  "nagranie\xb3.wav", phone.readAll(), work.path());
        QVERIFY2(run.ExitCode == 0, run.Err.constData());
        const TLtasRun named = RunLtasCommand({QStringLiteral("--measures"), QStringLiteral("-"), path("phone.wav")},
                                              FDir.path());
        QCOMPARE(named.ExitCode, 0);
        // The header lines differ in the file's name, so the comparison starts behind them.
        QCOMPARE(run.Out.mid(run.Out.indexOf('\n')), named.Out.mid(named.Out.indexOf('\n')));
        // Two outputs that both lack the jitter would also be equal. Asking for a digit after the
        // comma makes sure that a value was really measured.
        QVERIFY2(run.Out.contains("\njitter_local_pct,0") || run.Out.contains("\njitter_local_pct,1"),
                 run.Out.constData());
    }

    // A link to an earlier output: its target is replaced by a new file
    // renamed over it, never written in place (a second, hard link to the
    // old file keeps the old bytes); the link stays a link.
    void linkReplacedThroughItsTarget()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QDir dir(work.path());
        const QByteArray earlier("frequency_hz,earlier.wav\r\n");
        QFile target(dir.filePath(QStringLiteral("target.csv")));
        QVERIFY(target.open(QIODevice::WriteOnly) && target.write(earlier) == earlier.size());
        // Closing writes the buffered bytes out before the hard link is made and the command runs.
        target.close();
        // Both names now stand for the same file on disk. Writing in place would change what the
        // witness shows, while renaming a new file over the target leaves the old one to the
        // witness.
        std::filesystem::create_hard_link(QFile::encodeName(target.fileName()).toStdString(),
                                          QFile::encodeName(dir.filePath(QStringLiteral("witness.csv"))).toStdString());
        QVERIFY(QFile::link(QStringLiteral("target.csv"), dir.filePath(QStringLiteral("link.csv"))));
        const TLtasRun run = RunLtasCommand({QStringLiteral("--gate=0"), QStringLiteral("--csv"),
                                             QStringLiteral("link.csv"), path("me.wav")},
                                            work.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.csv"))).isSymLink());
        // Opened anew by name, so this reads whatever file the target's name stands for after the
        // run.
        QVERIFY(target.open(QIODevice::ReadOnly));
        QVERIFY(target.readAll().startsWith("frequency_hz," + QFile::encodeName(path("me.wav")) + "\r\n"));
        QFile witness(dir.filePath(QStringLiteral("witness.csv")));
        QVERIFY(witness.open(QIODevice::ReadOnly));
        QCOMPARE(witness.readAll(), earlier);
        // Target, witness and link are the three; a leftover temporary file, hidden or not, would
        // make four.
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    }

private:
    // The start of a command line that runs what follows in a mount
    // namespace of its own, where it may mount a filesystem (as root, or as
    // root of a user namespace); empty where neither is allowed.
    static QStringList mountingWrapper()
    {
        // The probe performs the same mount as the real script, since unshare alone can succeed
        // where mounting is still refused.
        const QString probe = QStringLiteral("mount -t tmpfs -o size=64k vorlena-test \"$1\"");
        for (const QStringList& wrapper : {QStringList{QStringLiteral("unshare"), QStringLiteral("--mount")},
                                           QStringList{QStringLiteral("unshare"), QStringLiteral("--user"),
                                                       QStringLiteral("--map-root-user"), QStringLiteral("--mount")}}) {
            // The mount exists only inside the probe's namespace and vanishes when the process
            // ends, so the temporary folder can be deleted normally.
            QTemporaryDir target;
            QProcess process;
            process.start(wrapper.first(),
                          wrapper.mid(1)
                              + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), probe, QStringLiteral("sh"),
                                            target.path()});
            // waitForFinished is also false when the program could not be started, so a system
            // without unshare falls through to the empty result and the caller skips its row.
            if (process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                return wrapper;
        }
        return {};
    }

    QString path(const char* name) const { return FDir.filePath(QString::fromUtf8(name)); }

    // The folder and its contents are deleted with the test object, after the last test has run.
    QTemporaryDir FDir;
};

// No GUI application is created: the pictures are only decoded with QImage, which needs none, so
// the test runs without a display.
QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
