/*
 * Checks the cutting of a recording into measured pieces in three steps, each resting on the one
 * before. The first works on sample counts alone and tests where pieces start and end; the second
 * reads one noise file twice, from its beginning and from an aligned start, and compares the
 * samples; the third runs the full analysis on a synthetic vowel with and without pieces.
 * Positions are counted in samples at the reader's rate, not the file's. The tests share no state:
 * those that need a sound write it into a temporary directory of their own.
 */
#include "Ltas/BlockReader.h"
#include "Ltas/MeasuredPieces.h"
#include "Ltas/RecordingAnalysis.h"
#include "Ltas/tests/SoundFixture.h"
#include "Ltas/tests/VowelFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <random>

// A long recording's clinic measures taken over pieces of it: the pieces lie
// within the range where a file sample meets one at 16 000 Hz, a piece read
// again gives the samples of the whole reading, and the measures over the
// pieces are those of the whole.
namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr long long Rate = TBlockReader::SampleRate;

// Appends block after block, since a span only views its samples and does not own them.
std::vector<double> ReadAll(TBlockReader& reader)
{
    std::vector<double> samples;
    reader.ReadBlocks([&](std::span<const double, TBlockReader::BlockLength> block) {
        samples.insert(samples.end(), block.begin(), block.end());
    });
    return samples;
}

} // namespace

class TestPieces : public QObject
{
    Q_OBJECT
private slots:
    void piecesOfARange_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("fileRate");
        QTest::addColumn<bool>("canReadAgain");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<long long>("align");
        // The alignment is 16000 divided by its greatest common divisor with the file's rate: for
        // 44100 that is 16000 / 100 = 160, for 11025 it is 16000 / 25 = 640, and for 44101, which
        // shares no factor, a full second. The LL keeps the value's type equal to the column's,
        // which QTest insists on.
        QTest::newRow("a take") << 30.0 << 44100 << true << true << 160LL;
        // The limit itself still counts as whole; the next row lies just past it.
        QTest::newRow("two minutes") << TMeasuredPieces::WholeSeconds << 48000 << true << true << 1LL;
        QTest::newRow("just over") << 120.5 << 44100 << true << false << 160LL;
        QTest::newRow("an hour at 44.1 kHz") << 3600.0 << 44100 << true << false << 160LL;
        QTest::newRow("an hour at 11025 Hz") << 3600.0 << 11025 << true << false << 640LL;
        QTest::newRow("an odd rate") << 600.0 << 44101 << true << false << 16000LL;
        // Length does not matter here: without a second reading the recording stays whole.
        QTest::newRow("an hour from a pipe") << 3600.0 << 44100 << false << true << 160LL;
    }

    void piecesOfARange()
    {
        QFETCH(double, seconds);
        QFETCH(int, fileRate);
        QFETCH(bool, canReadAgain);
        QFETCH(bool, whole);
        QFETCH(long long, align);
        const auto samples = static_cast<long long>(seconds * Rate);
        const TMeasuredPieces pieces(samples, fileRate, canReadAgain);
        QCOMPARE(pieces.Whole(), whole);
        QCOMPARE(pieces.AlignSamples(), align);
        if (whole) {
            QCOMPARE(pieces.Pieces().size(), std::size_t(1));
            QCOMPARE(pieces.Pieces()[0].First, 0LL);
            // The end may lie beyond the last sample, so only a lower bound is asked.
            QVERIFY(pieces.Pieces()[0].End >= samples);
            QVERIFY(pieces.Text(seconds).isEmpty());
            return;
        }
        const auto& list = pieces.Pieces();
        QCOMPARE(list.size(), std::size_t(TMeasuredPieces::PieceCount));
        const auto pieceSamples = static_cast<long long>(TMeasuredPieces::PieceSeconds * Rate);
        // First starts spread evenly so that the last piece would end at the recording's end. For
        // 120.5 s that is (1928000 - 32000) / 59, about 32136 samples, barely more than a piece's
        // 32000, which makes this row the tightest for the overlap check below.
        const double spacing = double(samples - pieceSamples) / (TMeasuredPieces::PieceCount - 1);
        for (std::size_t p = 0; p < list.size(); ++p) {
            QCOMPARE(list[p].First % align, 0LL);
            QCOMPARE(list[p].End - list[p].First, pieceSamples);
            QVERIFY(list[p].End <= samples);
            // Moving a start to an aligned sample may shift it by less than one alignment step.
            QVERIFY(std::abs(double(list[p].First) - double(p) * spacing) < double(align));
            if (p > 0)
                QVERIFY(list[p].First >= list[p - 1].End);
        }
        // The last piece must reach into the recording's final second, so the end is not left out.
        QVERIFY(list.back().End > samples - pieceSamples / 2);
        QVERIFY(pieces.Text(seconds).contains(QStringLiteral("60 pieces of 2 s")));
    }

    // The pulses are found in a piece read again from a little before it;
    // they are those of the whole reading only if its samples are.
    void aPieceReadAgainHasTheWholeReadingsSamples_data()
    {
        QTest::addColumn<int>("fileRate");
        QTest::newRow("44100 Hz") << 44100;
        QTest::newRow("48000 Hz") << 48000;
        QTest::newRow("22050 Hz") << 22050;
        QTest::newRow("16000 Hz") << 16000;
        QTest::newRow("8000 Hz") << 8000;
    }

    void aPieceReadAgainHasTheWholeReadingsSamples()
    {
        QFETCH(int, fileRate);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("noise.wav"));
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 3000.0);
        WriteSound(path, Wav16, fileRate, 1, 6.0, [&](double t, int) { return HarmonicVoice(180, t) + noise(random); });
        TBlockReader whole(path, 0.0, std::nullopt);
        const std::vector<double> all = ReadAll(whole);
        // Only the alignment is wanted from this object, and it depends on the rate, so a length
        // of one sample will do.
        const TMeasuredPieces pieces(1, fileRate, true);
        // Integer division and multiplication round down to an aligned sample. Without that, the
        // start could fall between two file samples and the second reading would be shifted by a
        // fraction of a sample.
        const long long first = 37 * 16000 / 10 / pieces.AlignSamples() * pieces.AlignSamples(); // about 3.7 s
        // The inner division is exact because of the alignment: at 44100 Hz, 59200 * 44100 / 16000
        // = file sample 163170, which is 3.7 s.
        const double from = double(first * fileRate / Rate) / fileRate;
        TBlockReader part(path, from, from + 1.5);
        const std::vector<double> again = ReadAll(part);
        // 800 samples are skipped at both ends, where the part lacks the sound beyond its cut that
        // the whole reading had.
        const auto settle = static_cast<std::size_t>(0.05 * Rate);
        // Keeps the unsigned subtraction in the loop from wrapping, and keeps an empty comparison
        // from passing with a largest difference of 0.
        QVERIFY(again.size() > 2 * settle);
        double largest = 0;
        for (std::size_t i = settle; i < again.size() - settle; ++i)
            largest = std::max(largest, std::abs(again[i] - all[std::size_t(first) + i]));
        QVERIFY2(largest < 0.5, qPrintable(QStringLiteral("differs by %1 sample units").arg(largest)));
    }

    // Two and a half minutes of a sustained vowel of known jitter and
    // shimmer, measured over pieces, against its first two minutes measured
    // whole: the vowel is the same throughout, so the two differ only by
    // what the pieces leave out.
    void piecesMeasureAsTheWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vowel.wav"));
        TSyntheticVowel vowel;
        vowel.Seconds = 150;
        vowel.PitchHz = 180;
        vowel.JitterPct = 1;
        vowel.ShimmerPct = 4;
        vowel.NoiseDb = 30;
        WriteSamples(path, vowel.Rate, SustainedVowel(vowel));
        TLtasOptions options;
        options.MeasuresPath = TLtasOptions::StandardOutput;
        const TRecordingAnalysis sampled = TRecordingAnalysis::Of(path, options);
        QVERIFY(sampled.Report.join('\n').contains(QStringLiteral("taken over 60 pieces of 2 s")));
        // Ends below the two-minute limit, so the same file with otherwise equal options is
        // measured whole.
        options.ToSeconds = 119;
        const TRecordingAnalysis whole = TRecordingAnalysis::Of(path, options);
        QVERIFY2(!whole.Report.join(QLatin1Char('\n')).contains(QStringLiteral("taken over")),
                 qPrintable(whole.Report.join(QLatin1Char('\n'))));
        const auto value = [](const TRecordingAnalysis& analysis, TVoiceMeasures::TIndex measure) {
            const std::optional<double> result = analysis.Measures->Values[measure];
            // QVERIFY returns without a value, which a lambda returning double cannot do, so a
            // missing measure ends the program.
            if (!result)
                qFatal("a measure is missing");
            return *result;
        };
        // A relative tolerance is a share of the whole's value: with 0.05, a shimmer of 4 allows
        // 3.8 to 4.2. The others are compared by plain difference.
        const auto near = [&](TVoiceMeasures::TIndex measure, double tolerance, bool relative) {
            const double a = value(sampled, measure), b = value(whole, measure);
            const double difference = relative ? std::abs(a - b) / b : std::abs(a - b);
            qInfo("%s: %g over the pieces, %g whole", qPrintable(TVoiceMeasures::Info[measure].Label), a, b);
            return difference <= tolerance;
        };
        QVERIFY(near(TVoiceMeasures::Cpps, 0.2, false));
        QVERIFY(near(TVoiceMeasures::Hnr, 0.3, false));
        QVERIFY(near(TVoiceMeasures::JitterLocal, 0.05, true));
        QVERIFY(near(TVoiceMeasures::ShimmerLocal, 0.05, true));
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestPieces)
#include "tst_pieces.moc"
