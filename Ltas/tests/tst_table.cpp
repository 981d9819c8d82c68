#include "Ltas/tests/LtasProcess.h"
#include "Ltas/tests/SoundFixture.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// The table and the trend of many takes as a user runs them: a row per take
// in the order given, the same as each take's own --measures, a damaged take
// named while the others keep their rows, and the trend drawn.
namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int Takes = 10;

double HertzOf(int take)
{
    return 120 + 20 * take;
}

QList<QByteArray> Lines(const QByteArray& csv)
{
    return csv.split('\n');
}

} // namespace

class TestTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        for (int take = 0; take < Takes; ++take) {
            FTakes.append(QStringLiteral("week%1.wav").arg(take + 1));
            WriteSound(path(FTakes.back()), Wav16, 16000, 1, 2.0,
                       [take](double t, int) { return HarmonicVoice(HertzOf(take), t); });
        }
        // A file cut short: its header announces 3 s, 1 s is there.
        WriteSound(path("cut.wav"), Wav16, 16000, 1, 3.0, [](double t, int) { return HarmonicVoice(200, t); });
        QFile cut(path("cut.wav"));
        QVERIFY(cut.resize(44 + 2 * 16000));
        QFile garbage(path("garbage.wav"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("RIFF but then nothing a sound file needs\n");
        WriteSound(path("nan.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 16000, 1, 2.0, [](double t, int) {
            return std::abs(t - 1.5) < 1e-9 ? std::numeric_limits<double>::quiet_NaN() : HarmonicVoice(200, t);
        });
        QFile empty(path("empty.wav"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        QFile notes(path("notes.csv"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("bar,note,comment\r\n12,F#4,breathe before\r\n");
    }

    // Header once, then each take's row in the order given, holding what
    // --measures says of that take alone.
    void rowsAreTheTakesOwn()
    {
        const TLtasRun run = RunLtasCommand(QStringList{QStringLiteral("--table"), QStringLiteral("-"),
                                                        QStringLiteral("--jobs=3")}
                                                + FTakes,
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QList<QByteArray> lines = Lines(run.Out);
        QCOMPARE(lines.size(), Takes + 2); // and the empty rest after the last CRLF
        QByteArray header = "take,seconds,voiced_seconds";
        for (const TVoiceMeasures::TInfo& info : TVoiceMeasures::Info)
            header += QByteArray(",") + info.Name;
        QCOMPARE(lines[0], header + '\r');
        for (int take = 0; take < Takes; ++take) {
            const QList<QByteArray> row = lines[take + 1].chopped(1).split(',');
            QCOMPARE(row.size(), 3 + int(TVoiceMeasures::Count));
            QCOMPARE(QString::fromUtf8(row[0]), FTakes[take]);
            QCOMPARE(row[1], QByteArray("2.00"));
            QVERIFY2(row[2].toDouble() > 1.8, row[2].constData());
            const double median = row[3 + TVoiceMeasures::PitchMedian].toDouble();
            QVERIFY2(std::abs(median - HertzOf(take)) < 2, row[3 + TVoiceMeasures::PitchMedian].constData());
            // The take alone through --measures: the same values.
            const TLtasRun alone = RunLtasCommand({QStringLiteral("--measures"), QStringLiteral("-"), FTakes[take]},
                                                  FDir.path());
            QCOMPARE(alone.ExitCode, 0);
            const QList<QByteArray> measures = Lines(alone.Out);
            for (int index = 0; index < TVoiceMeasures::Count; ++index)
                QCOMPARE(row[3 + index], measures[index + 1].chopped(1).split(',').value(1));
        }
    }

    // A corpus split over runs, as over a cluster's machines: the parts'
    // tables joined by their header are the table of one run.
    void partsJoinByTheirHeader()
    {
        const auto table = [&](const QStringList& takes) {
            const TLtasRun run = RunLtasCommand(QStringList{QStringLiteral("--table"), QStringLiteral("-")} + takes,
                                                FDir.path());
            [&] { QCOMPARE(run.ExitCode, 0); }();
            return run.Out;
        };
        const QByteArray whole = table(FTakes);
        const QByteArray first = table(FTakes.mid(0, 3)), second = table(FTakes.mid(3));
        QCOMPARE(Lines(first).value(0), Lines(second).value(0));
        QCOMPARE(first + second.mid(second.indexOf('\n') + 1), whole);
    }

    // A damaged take among the others: named, on standard error and in the
    // last line, exit 1; every other row as in a run without it.
    void damagedTakeIsNamed_data()
    {
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a sound file") << "garbage.wav"
                                          << "cannot read garbage.wav: not a sound file";
        QTest::newRow("a sample not a number") << "nan.wav"
                                               << "nan.wav: the sample at 1.500000 s is not a number";
        QTest::newRow("empty") << "empty.wav"
                               << "empty.wav is empty (0 bytes)";
        QTest::newRow("missing") << "missing.wav"
                                 << "missing.wav: no such file";
    }

    void damagedTakeIsNamed()
    {
        QFETCH(QString, damaged);
        QFETCH(QString, reason);
        const TLtasRun clean = RunLtasCommand(QStringList{QStringLiteral("--table"), QStringLiteral("-")} + FTakes,
                                              FDir.path());
        QCOMPARE(clean.ExitCode, 0);
        QStringList takes = FTakes;
        takes.insert(Takes / 2, damaged);
        const TLtasRun run = RunLtasCommand(QStringList{QStringLiteral("--table"), QStringLiteral("-")} + takes,
                                            FDir.path());
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Out, clean.Out);
        const QStringList lines = run.ReportLines();
        QVERIFY2(lines.filter(reason).size() == 1, run.Err.constData());
        QCOMPARE(lines.last(),
                 QStringLiteral("vorlena-ltas: 1 of %1 takes could not be analysed and have no row: %2")
                     .arg(Takes + 1)
                     .arg(damaged));
    }

    // A damaged take whose name is not UTF-8 (Latin-2 "lekcja\xb3.wav", as
    // old Polish disks hold): its reason names it by the bytes it was given,
    // as the last line does.
    void damagedTakeIsNamedByItsBytes()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const TLtasRun run = RunLtasCommandOnName({QStringLiteral("--table"), QStringLiteral("-"), path(FTakes[0]),
                                                   path(FTakes[1])},
                                                  "lekcja\xb3.wav", "RIFF but then nothing", work.path());
        QCOMPARE(run.ExitCode, 1);
        const QList<QByteArray> lines = run.Err.split('\n');
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [](const QByteArray& line) {
                                 return line.startsWith("vorlena-ltas: cannot read lekcja\xb3.wav: not a sound file");
                             }),
                 run.Err.constData());
        QVERIFY2(lines.contains("vorlena-ltas: 1 of 3 takes could not be analysed and have no row: lekcja\xb3.wav"),
                 run.Err.constData());
    }

    // A take cut short keeps its row, with the seconds it holds.
    void takeCutShortHasItsSeconds()
    {
        const TLtasRun run = RunLtasCommand(QStringList{QStringLiteral("--table"), QStringLiteral("-"), FTakes[0],
                                                        QStringLiteral("cut.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(Lines(run.Out).value(2).startsWith("cut.wav,1.00,"), run.Out.constData());
    }

    // On a terminal one progress line for all the takes, and a take that
    // fails named on a line of its own while the others go on.
    void progressOnATerminal()
    {
        QProcess terminal;
        terminal.setWorkingDirectory(FDir.path());
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qec"),
                        QStringLiteral("'%1' --table t.csv --jobs 2 %2 missing.wav")
                            .arg(QStringLiteral(VORLENA_LTAS), FTakes.join(QLatin1Char(' '))),
                        QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(60000));
        QCOMPARE(terminal.exitCode(), 1);
        const QByteArray shown = terminal.readAllStandardOutput();
        QVERIFY2(shown.count("\rvorlena-ltas: 11 takes ") >= 5, shown.constData());
        QVERIFY(shown.contains("\rvorlena-ltas: 11 takes 100%"));
        // Wiped first: what the terminal shows of that line is the reason.
        bool named = false;
        for (QByteArray line : shown.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            named |= line.mid(line.lastIndexOf('\r') + 1) == "vorlena-ltas: missing.wav: no such file";
        }
        QVERIFY2(named, shown.constData());
        QVERIFY(QFile::remove(path("t.csv")));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        const QString take = QStringLiteral("week1.wav");
        QTest::newRow("table with png") << QStringList{"--table", "t.csv", "--png", "a.png", take}
                                        << "--png, --csv, --measures and --report are for one recording";
        QTest::newRow("trend not a picture") << QStringList{"--trend", "t.svg", take} << "ending in .png or .pdf";
        QTest::newRow("no such measure") << QStringList{"--trend", "t.png", "--trend-measures", "f0_mean", take}
                                         << "no measure \"f0_mean\"; there are alpha_ratio_db,";
        QTest::newRow("a note is no number")
            << QStringList{"--trend", "t.png", "--trend-measures", "f0_median_note", take} << "take f0_median_hz";
        QTest::newRow("measures without trend")
            << QStringList{"--table", "-", "--trend-measures", "f0_median_hz", take} << "give --trend";
        QTest::newRow("no jobs") << QStringList{"--table", "-", "--jobs", "0", take} << "--jobs needs";
        QTest::newRow("jobs for one take") << QStringList{"--jobs", "2", take} << "--jobs is for";
        QTest::newRow("over a CSV of the user's")
            << QStringList{"--table", "notes.csv", take} << "will not replace notes.csv, which is not a CSV file";
        QTest::newRow("over a take") << QStringList{"--table", "week1.wav", take}
                                     << "will not overwrite the input week1.wav";
        QTest::newRow("three files without --table")
            << QStringList{take, take, take} << "a table of many takes with --table";
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const TLtasRun run = RunLtasCommand(arguments, FDir.path());
        QCOMPARE(run.ExitCode, 2);
        QVERIFY(run.Out.isEmpty());
        QCOMPARE(run.ReportLines().size(), 1);
        QVERIFY2(run.ReportLines()[0].contains(reason), run.Err.constData());
        QVERIFY(!QFile::exists(path("t.csv")) && !QFile::exists(path("t.png")));
    }

    // The chosen measures in their order, a chart each, named; the takes'
    // names under their points.
    void trendDrawsTheChosenMeasures()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const TLtasRun run = RunLtasCommand(QStringList{QStringLiteral("--trend"), QStringLiteral("trend.pdf"),
                                                        QStringLiteral("--trend-measures"),
                                                        QStringLiteral("f0_median_hz,alpha_ratio_db")}
                                                + FTakes.mid(0, 4),
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path("trend.pdf"), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(words.contains(QLatin1String("pitch median (Hz)")), qPrintable(words));
        QVERIFY(words.contains(QLatin1String("alpha ratio (dB)")));
        QVERIFY(!words.contains(QLatin1String("voiced fraction")));
        QVERIFY(words.contains(QLatin1String("4 takes, from week1.wav to week4.wav")));
        QVERIFY(words.contains(QLatin1String("week3")));
        // The pitch scale reaches the takes' pitches, 120 to 180 Hz.
        QVERIFY(words.contains(QLatin1String("120")) && words.contains(QLatin1String("180")));
        QFile::remove(path("trend.pdf"));
    }

    // The trend's picture: a chart per measure, the pitch rising from take
    // to take drawn from bottom left to top right.
    void trendPictureRises()
    {
        const TLtasRun run = RunLtasCommand(QStringList{QStringLiteral("--trend"), QStringLiteral("trend.png"),
                                                        QStringLiteral("--trend-measures"),
                                                        QStringLiteral("f0_median_hz")}
                                                + FTakes,
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QImage picture(path("trend.png"));
        QVERIFY(!picture.isNull());
        // The trace's colour: its highest and lowest pixels in each half.
        const QColor trace(20, 90, 170);
        int leftLowest = 0, rightHighest = picture.height();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == trace) {
                    if (x < picture.width() / 4)
                        leftLowest = std::max(leftLowest, y);
                    else if (x > 3 * picture.width() / 4)
                        rightHighest = std::min(rightHighest, y);
                }
        QVERIFY2(leftLowest > rightHighest + picture.height() / 3,
                 qPrintable(QStringLiteral("%1 %2").arg(leftLowest).arg(rightHighest)));
        QFile::remove(path("trend.png"));
    }

private:
    QString path(const QString& name) const { return FDir.filePath(name); }

    QTemporaryDir FDir;
    QStringList FTakes;
};

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
