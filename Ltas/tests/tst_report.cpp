#include "Ltas/ReportLayout.h"
#include "Ltas/tests/LtasProcess.h"
#include "Ltas/tests/SoundFixture.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <numbers>

// The one-page report as a reader gets it: its text read back by pdftotext
// (poppler-utils) holds the files' names, lengths, seconds of voice and the
// pitch range, every measure's label, meaning and value as the measures' CSV
// of the same run has it, and the note names of the pitch scale; as PNG it
// is an A4 page. A user in Germany gets the same figures, with their points.
namespace {

// The environment of a user whose locale is `locale`, compiled into
// `directory` so that the C library takes it up as well as Qt; empty when
// localedef cannot make it or the C library does not write a decimal comma
// in it (the row would prove nothing).
QProcessEnvironment LocaleEnvironment(const QString& locale, const QString& directory)
{
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), locale.section(QLatin1Char('.'), 0, 0), QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), directory + QLatin1Char('/') + locale});
    if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit
        || localedef.exitCode() != 0)
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LOCPATH"), directory);
    QProcess check;
    check.setProcessEnvironment(environment);
    check.start(QStringLiteral("locale"), {QStringLiteral("-k"), QStringLiteral("decimal_point")});
    if (!check.waitForFinished(60000) || check.readAllStandardOutput().trimmed() != "decimal_point=\",\"")
        return {};
    return environment;
}

// The text of the PDF at `path`, one string.
QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The measures CSV's rows: measure name, then its fields.
QMap<QString, QStringList> MeasuresRows(const QString& path)
{
    QMap<QString, QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1)) {
        QStringList fields = line.split(QLatin1Char(','));
        rows[fields.takeFirst()] = fields;
    }
    return rows;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        WriteSound(FDir.filePath(QStringLiteral("me.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 3.0,
                   [](double t, int) { return Harmonics(196, t); });
        WriteSound(FDir.filePath(QStringLiteral("a-long-name-for-the-teachers-take.flac")),
                   SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 2.0,
                   [](double t, int) { return Harmonics(262, t) * 0.7; });
    }

    void pdfSaysWhatTheMeasuresSay_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("locale"); // empty: the test's own
        const QStringList both{QStringLiteral("me.wav"), QStringLiteral("a-long-name-for-the-teachers-take.flac")};
        QTest::newRow("recording and template") << both << QString();
        QTest::newRow("recording alone") << QStringList{QStringLiteral("me.wav")} << QString();
        QTest::newRow("recording and template, comma locale") << both << QStringLiteral("de_DE.UTF-8");
    }
    void pdfSaysWhatTheMeasuresSay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (Debian package poppler-utils)");
        QFETCH(QStringList, files);
        QFETCH(QString, locale);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!locale.isEmpty()) {
            environment = LocaleEnvironment(locale, FDir.path());
            if (environment.isEmpty())
                QSKIP("localedef could not compile the locale");
        }
        const TLtasRun run = RunLtasCommand(QStringList{QStringLiteral("--report"), QStringLiteral("lesson.pdf"),
                                                        QStringLiteral("--measures"), QStringLiteral("m.csv")}
                                                + files,
                                            FDir.path(), environment);
        QCOMPARE(run.ExitCode, 0);
        QFile pdf(FDir.filePath(QStringLiteral("lesson.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        const QString text = PdfText(pdf.fileName());
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");

        for (const QString& name : files)
            QVERIFY2(text.contains(name), qPrintable(name));
        const QRegularExpression files_(
            QStringLiteral("recording: 3\\.0 s long, [0-9.]+ s of voice; pitch looked for from [0-9]+ to [0-9]+ Hz"));
        QVERIFY2(files_.match(text).hasMatch(), qPrintable(text.left(400)));
        if (files.size() > 1) {
            QVERIFY(text.contains(QStringLiteral("template: 2.0 s long, ")));
            // Where the long name does not fit (the table's column), its
            // start gives way, never its end or middle.
            QVERIFY(QRegularExpression(QStringLiteral("\u2026[a-z-]*-take\\.flac")).match(text).hasMatch());
            QVERIFY(!QRegularExpression(QStringLiteral("\\w\u2026")).match(text).hasMatch());
        }

        // Every measure by its label and meaning, with the values and
        // differences of the CSV.
        const QMap<QString, QStringList> rows = MeasuresRows(FDir.filePath(QStringLiteral("m.csv")));
        QCOMPARE(rows.size(), int(TVoiceMeasures::Count));
        for (const TVoiceMeasures::TInfo& info : TVoiceMeasures::Info) {
            QVERIFY2(text.contains(QString::fromUtf8(info.Label)), info.Label);
            QVERIFY2(text.contains(QString::fromUtf8(info.Meaning)), info.Meaning);
            const QStringList values = rows.value(QString::fromUtf8(info.Name));
            QCOMPARE(values.size(), files.size() > 1 ? 3 : 1);
            for (const QString& value : values)
                if (!value.isEmpty())
                    QVERIFY2(text.contains(value), qPrintable(QStringLiteral("%1 %2").arg(info.Name, value)));
        }
        // The pitch scale's notes and the median named on its panel.
        for (const char* note : {"C2", "C3", "C4", "C5", "C6"})
            QVERIFY2(text.contains(QLatin1String(note)), note);
        const QString median = rows.value(QStringLiteral("f0_median_note")).value(0);
        QVERIFY(median.startsWith(QLatin1String("G3")));
        QVERIFY(text.contains(QStringLiteral("me.wav: median %1").arg(median)));
        QVERIFY(text.contains(QStringLiteral("5th-95th percentile")));
        QVERIFY(text.contains(QStringLiteral("frequency (Hz)")));
    }

    // As PNG: an A4 page at 200 dots an inch with the traces on it, and
    // nothing on standard output.
    void pngIsAnA4Page()
    {
        const TLtasRun run = RunLtasCommand({QStringLiteral("--report"), QStringLiteral("lesson.png"),
                                             QStringLiteral("me.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.isEmpty());
        const QImage page(FDir.filePath(QStringLiteral("lesson.png")));
        QCOMPARE(page.size(), QSize(1654, 2339));
        QCOMPARE(std::lround(page.dotsPerMeterX() / 39.37), 200L);
    }

    // The page's parts lie inside its margins, one under the other, the two
    // pitch panels side by side and alike.
    void partsOfThePage_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("recording alone") << 1;
        QTest::newRow("recording and template") << 2;
    }
    void partsOfThePage()
    {
        QFETCH(int, files);
        const TReportLayout layout = TReportLayout::For(files, TVoiceMeasures::Count);
        const QRectF page(QPointF(0, 0), TReportLayout::Page);
        const QRectF inside = page.adjusted(TReportLayout::Margin - 15, TReportLayout::Margin - 15,
                                            -TReportLayout::Margin + 15, -TReportLayout::Margin + 15);
        const QRectF pitch = files > 1 ? layout.Pitch[0].united(layout.Pitch[1]) : layout.Pitch[0];
        const QRectF parts[] = {layout.Heading, layout.Files, layout.Spectrum, pitch, layout.Measures, layout.Footer};
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            QVERIFY(inside.contains(parts[i]));
            QVERIFY(parts[i].height() > 0);
            if (i > 0)
                QVERIFY(parts[i].top() >= parts[i - 1].bottom());
        }
        // Room for the table's heading, header and every measure's row.
        QVERIFY(layout.Measures.height() >= TReportLayout::HeadingUnits() + TReportLayout::LineUnits()
                    + int(TVoiceMeasures::Count) * TReportLayout::RowUnits());
        // The pictures keep a readable size.
        QVERIFY(layout.Spectrum.height() >= 300);
        QVERIFY(pitch.height() >= 250);
        QCOMPARE(layout.Pitch[1].isEmpty(), files == 1);
        if (files > 1) {
            QVERIFY(layout.Pitch[0].right() < layout.Pitch[1].left());
            QCOMPARE(layout.Pitch[0].size(), layout.Pitch[1].size());
        }
    }

    // A report's name says its kind.
    void nameEndsInItsKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow(".txt") << QStringLiteral("lesson.txt");
        QTest::newRow("no suffix") << QStringLiteral("lesson");
    }
    void nameEndsInItsKind()
    {
        QFETCH(QString, name);
        const TLtasRun run = RunLtasCommand({QStringLiteral("--report"), name, QStringLiteral("me.wav")}, FDir.path());
        QCOMPARE(run.ExitCode, 2);
        QCOMPARE(run.ReportLines(),
                 QStringList{
                     QStringLiteral("vorlena-ltas: --report %1: the name of a PDF document or PNG picture ends in .pdf "
                                    "or .png (a device or - for standard output also serves)")
                         .arg(name)});
        QVERIFY(!QFile::exists(FDir.filePath(name)));
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
