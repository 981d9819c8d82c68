/*
 * Checks TTakeAnalysis::Analyse by calling it directly on twelve synthetic voices that
 * initTestCase writes once into a temporary directory. One test holds a run of several jobs
 * against a run of one job, by order, table text and measured pitch, and watches the progress
 * callback. The other puts two unusable paths among the good ones and expects two reasons and an
 * unchanged table. Both start from the shared path list, where a take's index also gives its
 * pitch.
 */
#include "Ltas/TakeAnalysis.h"
#include "Ltas/TakeTable.h"
#include "Ltas/tests/SoundFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <numbers>

// Many takes analysed side by side, in process, so the thread sanitizer sees
// every thread: the same outcomes as one take after another, in the order
// given, whatever fails among them.
namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int Takes = 12;

} // namespace

class TestTakes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        for (int take = 0; take < Takes; ++take) {
            const double hertz = 110 + 15 * take;
            // Lengths differ, so the takes finish out of order.
            const double seconds = 1.0 + (Takes - take) % 4;
            // Appended in take order: the tests work out the expected pitch from the position in
            // this list.
            FPaths.append(FDir.filePath(QStringLiteral("take%1.wav").arg(take)));
            // Takes 0 to 4 last 1, 4, 3, 2 and 1 s; each third take is at 44100 Hz, and odd takes
            // have two channels with the same voice in both.
            WriteSound(FPaths.back(), Wav16, take % 3 == 0 ? 44100 : 16000, 1 + take % 2, seconds,
                       [hertz](double t, int) { return HarmonicVoice(hertz, t); });
        }
    }

    void sideBySideIsOneAfterAnother_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::newRow("2 jobs") << 2;
        QTest::newRow("5 jobs") << 5;
        QTest::newRow("more jobs than takes") << 40;
    }

    void sideBySideIsOneAfterAnother()
    {
        QFETCH(int, jobs);
        TLtasOptions options;
        options.TablePath = TLtasOptions::StandardOutput;
        const std::vector<TTakeOutcome> serial = TTakeAnalysis::Analyse(FPaths, options, 1);
        std::vector<std::size_t> counts;
        const std::vector<TTakeOutcome> parallel = TTakeAnalysis::Analyse(FPaths, options, jobs,
                                                                          [&](const TTakeOutcome&,
                                                                              std::size_t finished) {
                                                                              // The vector has no lock, so this relies on the
                                                                              // calls coming one at a time.
                                                                              counts.push_back(finished);
                                                                          });
        QCOMPARE(parallel.size(), std::size_t(Takes));
        for (std::size_t take = 0; take < parallel.size(); ++take) {
            QCOMPARE(parallel[take].Path, FPaths[qsizetype(take)]);
            // A failed check leaves the test here, before the loop below dereferences Analysis.
            QVERIFY2(parallel[take].Analysis, qPrintable(parallel[take].Failure));
        }
        QCOMPARE(TakeTableCsv(parallel), TakeTableCsv(serial));
        // Every take reported once, the count rising by one each time.
        QCOMPARE(counts.size(), std::size_t(Takes));
        for (std::size_t i = 0; i < counts.size(); ++i)
            QCOMPARE(counts[i], i + 1);
        // The measures are the takes' own: their pitch, in the order given.
        for (std::size_t take = 0; take < parallel.size(); ++take) {
            const auto& median = parallel[take].Analysis->Measures->Values[TVoiceMeasures::PitchMedian];
            QVERIFY(median);
            // Neighbouring takes lie 15 Hz apart, so two swapped outcomes cannot pass within 2 Hz.
            QVERIFY2(std::abs(*median - (110 + 15 * double(take))) < 2, qPrintable(QString::number(*median)));
        }
    }

    void failuresStayTheirTakes()
    {
        QFile garbage(FDir.filePath(QStringLiteral("garbage.wav")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("RIFF but then nothing a sound file needs\n");
        // Closing flushes the buffered text, so the analysis finds it when it opens the file by
        // path.
        garbage.close();
        QStringList paths = FPaths;
        paths.insert(3, garbage.fileName());
        // Index 7 counts the garbage already inserted: the missing file lands before original take
        // 6, making 14 paths.
        paths.insert(7, FDir.filePath(QStringLiteral("missing.wav")));
        TLtasOptions options;
        options.TablePath = TLtasOptions::StandardOutput;
        const std::vector<TTakeOutcome> takes = TTakeAnalysis::Analyse(paths, options, 4);
        QCOMPARE(takes.size(), std::size_t(paths.size()));
        QVERIFY(!takes[3].Analysis);
        QVERIFY2(takes[3].Failure.contains(QLatin1String("garbage.wav: not a sound file")),
                 qPrintable(takes[3].Failure));
        QVERIFY(!takes[7].Analysis);
        QVERIFY2(takes[7].Failure.endsWith(QLatin1String("missing.wav: no such file")), qPrintable(takes[7].Failure));
        // Failures at once side by side: each keeps its own reason.
        QCOMPARE(TakeTableCsv(takes), TakeTableCsv(TTakeAnalysis::Analyse(FPaths, options, 4)));
    }

private:
    QTemporaryDir FDir;
    // Filled once and then left alone; a test that needs other paths changes a copy.
    QStringList FPaths;
};

QTEST_GUILESS_MAIN(TestTakes)
#include "tst_takes.moc"
