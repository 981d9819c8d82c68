#include "FastFourier/FastFourier.h"
#include "FastFourier/tests/LiteralFourier.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// TFastFourier against the transform written literally (LiteralFourier.cpp):
// every bit of Output must agree, signed zeros included, for the program's
// blocks and for any other input, with every window and any angle.
namespace {

constexpr long double FullTurn = TFastFourier::FullTurn;

// Empty when both arrays agree bit for bit, else where and how they differ.
QString FirstDifference(const std::vector<TComplex>& actual, const std::vector<TComplex>& expected)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::memcmp(&actual[i], &expected[i], sizeof(TComplex)) != 0)
            return QStringLiteral("element %1: (%2, %3) instead of (%4, %5)")
                .arg(i)
                .arg(actual[i].Re, 0, 'g', 17)
                .arg(actual[i].Im, 0, 'g', 17)
                .arg(expected[i].Re, 0, 'g', 17)
                .arg(expected[i].Im, 0, 'g', 17);
    }
    return {};
}

// Transforms the component's Input both ways with the given angle.
QString TransformBothWays(TFastFourier& fourier, long double angle)
{
    std::vector<TComplex> expected(fourier.Input.size());
    LiteralTransform(fourier.Input, expected, angle);
    fourier.Transform(angle);
    return FirstDifference(fourier.Output, expected);
}

// Execute, then the literal transform of the Input that Execute windowed.
QString ExecuteBothWays(TFastFourier& fourier)
{
    fourier.Execute();
    std::vector<TComplex> expected(fourier.Input.size());
    LiteralTransform(fourier.Input, expected, FullTurn);
    return FirstDifference(fourier.Output, expected);
}

// A double of random sign and magnitude between 2^-exponentRange and
// 2^exponentRange, now and then an exact zero of either sign.
double AnyDouble(std::mt19937& random, int exponentRange)
{
    std::uniform_real_distribution<double> mantissa(0.5, 1.0);
    std::uniform_int_distribution<int> exponent(-exponentRange, exponentRange);
    std::uniform_int_distribution<int> kind(0, 19);
    const int k = kind(random);
    if (k == 0)
        return 0.0;
    if (k == 1)
        return -0.0;
    const double value = std::ldexp(mantissa(random), exponent(random));
    return k % 2 == 0 ? value : -value;
}

} // namespace

class LiteralTest : public QObject
{
    Q_OBJECT

private slots:
    void programBlocks_data()
    {
        QTest::addColumn<int>("window");
        for (int window = 0; window <= 5; ++window)
            QTest::newRow(qPrintable(QStringLiteral("window %1").arg(window))) << window;
    }
    void programBlocks()
    {
        // 512 captured 16-bit samples, 512 zeros, imaginary parts zero; the
        // loudness varies from block to block, silence included.
        QFETCH(int, window);
        std::mt19937 random(static_cast<unsigned>(100 + window));
        std::uniform_int_distribution<int> sample(-32768, 32767);
        std::uniform_int_distribution<int> quietness(0, 16);
        TFastFourier fourier;
        fourier.SetNumSamples(1024);
        fourier.Window = static_cast<std::uint8_t>(window);
        for (int block = 0; block < 1000; ++block) {
            const int shift = quietness(random);
            for (quint32 i = 0; i < 512; ++i)
                fourier.Input[i].Re = sample(random) >> shift;
            const QString difference = ExecuteBothWays(fourier);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("block %1, %2").arg(block).arg(difference)));
        }
    }

    void realBlocksOfEveryLength_data()
    {
        QTest::addColumn<quint32>("length");
        for (quint32 n = 2; n <= 4096; n *= 2)
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void realBlocksOfEveryLength()
    {
        // Real values in the lower half and zeros above, of any magnitude
        // and with signed zeros among them.
        QFETCH(quint32, length);
        std::mt19937 random(length);
        TFastFourier fourier;
        fourier.SetNumSamples(length);
        for (int block = 0; block < 200; ++block) {
            for (quint32 i = 0; i < length / 2; ++i)
                fourier.Input[i].Re = AnyDouble(random, block < 100 ? 60 : 1020);
            const QString difference = ExecuteBothWays(fourier);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("block %1, %2").arg(block).arg(difference)));
        }
    }

    void complexBlocks_data()
    {
        QTest::addColumn<quint32>("length");
        QTest::addColumn<int>("blocks");
        for (quint32 n = 2; n <= 4096; n *= 2)
            QTest::newRow(qPrintable(QString::number(n))) << n << (n <= 1024 ? 300 : 50);
    }
    void complexBlocks()
    {
        // Any values in both parts, under a random window kind.
        QFETCH(quint32, length);
        QFETCH(int, blocks);
        std::mt19937 random(length + 1);
        std::uniform_int_distribution<int> window(0, 7);
        TFastFourier fourier;
        fourier.SetNumSamples(length);
        for (int block = 0; block < blocks; ++block) {
            for (auto& x : fourier.Input)
                x = {AnyDouble(random, 60), AnyDouble(random, 60)};
            fourier.Window = static_cast<std::uint8_t>(window(random));
            const QString difference = ExecuteBothWays(fourier);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("block %1, %2").arg(block).arg(difference)));
        }
    }

    void nearlyProgramBlocks_data()
    {
        // One element away from the program's shape, or at the edges of
        // the double range: each must be transformed exactly all the same.
        QTest::addColumn<quint32>("index");
        QTest::addColumn<bool>("imaginary");
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("-0 in the zero half") << 700u << false << -0.0;
        QTest::newRow("tiny value in the zero half") << 1023u << false << 5e-324;
        QTest::newRow("-0 imaginary part") << 3u << true << -0.0;
        QTest::newRow("imaginary part") << 511u << true << 1.0;
        QTest::newRow("-0 in the block") << 0u << false << -0.0;
        QTest::newRow("smallest subnormal in the block") << 5u << false << -5e-324;
        QTest::newRow("large value in the block") << 100u << false << 1e300;
        QTest::newRow("huge value in the block") << 100u << false << 1.7e308;
        QTest::newRow("infinity in the block") << 17u << false << inf;
        QTest::newRow("infinity in the zero half") << 600u << false << -inf;
        QTest::newRow("infinite imaginary part") << 9u << true << inf;
    }
    void nearlyProgramBlocks()
    {
        QFETCH(quint32, index);
        QFETCH(bool, imaginary);
        QFETCH(double, value);
        std::mt19937 random(index);
        std::uniform_int_distribution<int> sample(-32768, 32767);
        TFastFourier fourier;
        fourier.SetNumSamples(1024);
        for (int block = 0; block < 20; ++block) {
            for (quint32 i = 0; i < 512; ++i)
                fourier.Input[i].Re = block % 2 == 0 ? sample(random) : 0;
            (imaginary ? fourier.Input[index].Im : fourier.Input[index].Re) = value;
            const QString difference = ExecuteBothWays(fourier);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("block %1, %2").arg(block).arg(difference)));
            fourier.Input[index] = {};
        }
    }

    void anyAngle_data()
    {
        QTest::addColumn<long double>("angle");
        QTest::newRow("full turn") << FullTurn;
        QTest::newRow("negative full turn") << -FullTurn;
        QTest::newRow("half turn") << FullTurn / 2;
        QTest::newRow("three turns") << 3 * FullTurn;
        QTest::newRow("1") << 1.0L;
        QTest::newRow("100") << 100.0L;
        QTest::newRow("0") << 0.0L;
        QTest::newRow("-0") << -0.0L;
        QTest::newRow("1e-300") << 1e-300L;
        QTest::newRow("below the double range") << 1e-4000L;
        QTest::newRow("1e30") << 1e30L;
    }
    void anyAngle()
    {
        QFETCH(long double, angle);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> sample(-32768, 32767);
        for (quint32 length : {2u, 8u, 1024u}) {
            TFastFourier fourier;
            fourier.SetNumSamples(length);
            for (int block = 0; block < 20; ++block) {
                for (quint32 i = 0; i < length; ++i) {
                    const bool real = block % 2 == 0;
                    fourier.Input[i] = real ? TComplex{i < length / 2 ? sample(random) : 0.0, 0.0}
                                            : TComplex{AnyDouble(random, 30), AnyDouble(random, 30)};
                }
                // Alternate with the full turn, so the angle's tables are rebuilt each time.
                const QString difference = block % 4 == 3 ? TransformBothWays(fourier, FullTurn)
                                                          : TransformBothWays(fourier, angle);
                QVERIFY2(difference.isEmpty(),
                         qPrintable(QStringLiteral("N %1 block %2, %3").arg(length).arg(block).arg(difference)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(LiteralTest)
#include "tst_literal.moc"
