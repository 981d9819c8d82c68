#include "FastFourier/FastFourier.h"

#include <QtTest>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Taken from the standard library rather than from TFastFourier::FullTurn, so that a wrong digit
// there would show up as a mismatch.
constexpr long double Pi = std::numbers::pi_v<long double>;

// The textbook definition, summed in extended precision:
// X[m] = sum over n of x[n] * e^(+i * 2 pi * n * m / N).
std::vector<TComplex> DirectTransform(const std::vector<TComplex>& input)
{
    // Costs n * n sines and cosines, about a million of each for 1024 samples, which limits the
    // lengths worth testing against it.
    const std::size_t n = input.size();
    std::vector<TComplex> result(n);
    for (std::size_t m = 0; m < n; ++m) {
        long double re = 0;
        long double im = 0;
        for (std::size_t k = 0; k < n; ++k) {
            // Reduce n * m modulo N first so the angle stays small and exact.
            const long double angle = 2 * Pi * static_cast<long double>((k * m) % n) / static_cast<long double>(n);
            const long double c = std::cos(angle);
            const long double s = std::sin(angle);
            re += input[k].Re * c - input[k].Im * s;
            im += input[k].Re * s + input[k].Im * c;
        }
        // The sums are rounded to double once, after all n terms, so the reference carries far
        // less rounding error than the stage-by-stage transform it judges.
        result[m] = {static_cast<double>(re), static_cast<double>(im)};
    }
    return result;
}

} // namespace

// What the transform computes: its helpers, the analytic cases with known
// answers, and agreement with the direct sum.
class TransformTest : public QObject
{
    Q_OBJECT

private slots:
    void log2_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("1024") << 1024u << 10u;
        QTest::newRow("2") << 2u << 1u;
        QTest::newRow("1") << 1u << 0u;
        QTest::newRow("top bit") << 0x80000000u << 31u;
        // 12 is 0b1100: two zeros below the lowest set bit give 2, whereas the rounded-down
        // logarithm would be 3.
        QTest::newRow("12 gives its lowest set bit") << 12u << 2u;
        QTest::newRow("0 has no set bit") << 0u << 32u;
    }
    void log2()
    {
        QFETCH(quint32, value);
        QFETCH(quint32, expected);
        QCOMPARE(TFastFourier::Log2(value), expected);
    }

    void bitReverse_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("1 of 10 bits") << 1u << 10u << 512u;
        QTest::newRow("6 of 3 bits") << 6u << 3u << 3u;
        // 11 is 0b1011; its low three bits 011 reverse to 110, which is 6.
        QTest::newRow("11 of 3 bits drops bit 3") << 11u << 3u << 6u;
        QTest::newRow("palindrome") << 0b1001u << 4u << 0b1001u;
        QTest::newRow("no bits") << 5u << 0u << 0u;
        // The full width works because BitReverse shifts by one bit per step and never by 32 at
        // once, which would be undefined.
        QTest::newRow("all 32 bits") << 0x00000001u << 32u << 0x80000000u;
        QTest::newRow("32-bit pattern") << 0x12345678u << 32u << 0x1E6A2C48u;
    }
    void bitReverse()
    {
        QFETCH(quint32, value);
        QFETCH(quint32, bits);
        QFETCH(quint32, expected);
        QCOMPARE(TFastFourier::BitReverse(value, bits), expected);
    }

    void constantGoesToBinZero()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        for (auto& x : fourier.Input)
            x = {1, 0};
        fourier.Execute();
        QCOMPARE(fourier.Output[0].Re, 8.0);
        QCOMPARE(fourier.Output[0].Im, 0.0);
        QCOMPARE(fourier.Amplitude(0), 1.0L);
        // The ones cancel in these bins only up to rounding, as the twiddles are rounded values,
        // hence a tolerance instead of zero.
        for (quint32 m = 1; m < 8; ++m) {
            QVERIFY2(std::abs(fourier.Output[m].Re) < 1e-15 && std::abs(fourier.Output[m].Im) < 1e-15,
                     qPrintable(QString::number(m)));
            QVERIFY(fourier.Amplitude(m) < 1e-15L);
        }
    }

    void impulseShowsThePositiveExponent()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        fourier.Input[1] = {1, 0};
        fourier.Execute();
        // A single 1 at index 1 leaves the bare factor e^(i 2 pi m / 8) in bin m. Bins 2 and 6
        // tell the sign of the exponent: they hold i and -i, and would be swapped with a negative
        // one.
        for (quint32 m = 0; m < 8; ++m) {
            QVERIFY(std::abs(fourier.Output[m].Re - std::cos(2 * Pi * m / 8)) < 1e-15);
            QVERIFY(std::abs(fourier.Output[m].Im - std::sin(2 * Pi * m / 8)) < 1e-15);
        }
        QVERIFY(std::abs(fourier.Output[2].Re) < 1e-15);
        QCOMPARE(fourier.Output[2].Im, 1.0);
        QVERIFY(std::abs(fourier.Output[6].Re) < 1e-15);
        QCOMPARE(fourier.Output[6].Im, -1.0);
    }

    void imaginaryPartsAreTransformedLikeRealOnes()
    {
        // i * e^(+i theta) = -sin(theta) + i cos(theta).
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        fourier.Input[1] = {0, 1};
        fourier.Execute();
        for (quint32 m = 0; m < 8; ++m) {
            // The expected real part is -sin, so the difference from it is written as a sum.
            QVERIFY(std::abs(fourier.Output[m].Re + std::sin(2 * Pi * m / 8)) < 1e-15);
            QVERIFY(std::abs(fourier.Output[m].Im - std::cos(2 * Pi * m / 8)) < 1e-15);
        }
    }

    void nyquistBinIsDoubledLikeTheOthers()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        for (quint32 n = 0; n < 8; ++n)
            fourier.Input[n] = {n % 2 == 0 ? 1.0 : -1.0, 0};
        fourier.Execute();
        // The alternating signs line up in bin 4 to a sum of 8; 8 / 8 = 1 is then doubled, so this
        // bin reads twice the signal's peak of 1.
        QCOMPARE(fourier.Amplitude(4), 2.0L);
        for (quint32 m = 0; m < 8; ++m) {
            if (m != 4)
                QVERIFY2(fourier.Amplitude(m) < 1e-15L, qPrintable(QString::number(m)));
        }
    }

    void sineAmplitudeIsItsPeak_data()
    {
        QTest::addColumn<int>("filled");
        QTest::addColumn<double>("expected");
        QTest::newRow("block of 512, 512 zeros") << 512 << 500.0;
        QTest::newRow("all 1024 samples") << 1024 << 1000.0;
    }
    void sineAmplitudeIsItsPeak()
    {
        QFETCH(int, filled);
        QFETCH(double, expected);
        TFastFourier fourier;
        fourier.SetNumSamples(1024);
        for (int n = 0; n < filled; ++n)
            fourier.Input[static_cast<std::size_t>(n)].Re = static_cast<double>(1000
                                                                                * std::sin(2 * Pi * 64 * n / 1024));
        fourier.Execute();
        QVERIFY2(std::abs(fourier.Amplitude(64) - expected) < 1e-9L,
                 qPrintable(QString::number(static_cast<double>(fourier.Amplitude(64)), 'g', 17)));
        QVERIFY(fourier.Amplitude(63) < expected);
    }

    void constantAmplitudeIsItsMagnitude()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(16);
        for (auto& x : fourier.Input)
            x = {-3, 4};
        fourier.Execute();
        // The sum is (-48, 64) with magnitude 80, and 80 / 16 = 5; bin 0 is not doubled.
        QCOMPARE(fourier.Amplitude(0), 5.0L);
    }

    void amplitudeSquaresInExtendedPrecision()
    {
        // 1e200 squared overflows a double but not an extended real.
        TFastFourier fourier;
        fourier.SetNumSamples(4);
        // Output is written directly, without a transform, as Amplitude reads nothing else. The
        // magnitude is 5e200, divided by 4 to 1.25e200 and doubled for bin 1. This requires a long
        // double with a wider exponent range than double.
        fourier.Output[0] = {3e200, 4e200};
        fourier.Output[1] = {3e200, -4e200};
        QVERIFY(std::abs(fourier.Amplitude(0) / 1.25e200L - 1) < 1e-15L);
        QVERIFY(std::abs(fourier.Amplitude(1) / 2.5e200L - 1) < 1e-15L);
    }

    void matchesTheDirectSum_data()
    {
        QTest::addColumn<quint32>("length");
        // Length 2 is finished by Transform's reordering loop alone; 4 is the first length that
        // also runs a later stage.
        for (quint32 n : {2u, 4u, 8u, 16u, 64u, 256u, 1024u})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void matchesTheDirectSum()
    {
        QFETCH(quint32, length);
        // Seeding with the length gives each row the same numbers on every run, so a failure can
        // be repeated.
        std::mt19937 random(length);
        std::uniform_real_distribution<double> value(-1000.0, 1000.0);
        TFastFourier fourier;
        fourier.SetNumSamples(length);
        // The second shape reuses the component, so it also runs on the twiddles kept from the
        // first, the angle being unchanged.
        for (int shape = 0; shape < 2; ++shape) {
            // Complex values everywhere, then the program's real block with zeros above.
            for (quint32 n = 0; n < length; ++n)
                fourier.Input[n] = shape == 0 ? TComplex{value(random), value(random)}
                                              : TComplex{n < length / 2 ? value(random) : 0.0, 0.0};
            const std::vector<TComplex> expected = DirectTransform(fourier.Input);
            fourier.Execute();
            // The radix-2 error grows like log2(N) roundings of the running sums.
            const double tolerance = 1e-12 * length * 1000;
            // The tolerance scales with length * 1000, the order of the largest possible sum: for
            // 1024 samples it is about 1e-6.
            for (quint32 m = 0; m < length; ++m) {
                QVERIFY2(std::abs(fourier.Output[m].Re - expected[m].Re) < tolerance
                             && std::abs(fourier.Output[m].Im - expected[m].Im) < tolerance,
                         qPrintable(QStringLiteral("shape %1 bin %2").arg(shape).arg(m)));
            }
        }
    }

    void angleArgumentSetsTheExponent()
    {
        // A negative full turn gives the conjugate transform.
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        fourier.Input[1] = {1, 0};
        fourier.Transform(-TFastFourier::FullTurn);
        // Bin 2 is now e^(-i pi / 2) = -i and bin 6 is i, the reverse of the full turn.
        QVERIFY(std::abs(fourier.Output[2].Im + 1) < 1e-15);
        QVERIFY(std::abs(fourier.Output[6].Im - 1) < 1e-15);
        // Three turns: e^(i 6 pi m / 8), so bin 1 lands where bin 3 did.
        fourier.Transform(3 * TFastFourier::FullTurn);
        QVERIFY(std::abs(fourier.Output[1].Re + std::sqrt(0.5)) < 1e-15);
        QVERIFY(std::abs(fourier.Output[1].Im - std::sqrt(0.5)) < 1e-15);
        // And the full turn again after the others.
        fourier.Transform(TFastFourier::FullTurn);
        // Twiddles left over from three turns would put e^(i 3 pi / 2) = -i here instead of i, so
        // this checks that a changed angle rebuilds them.
        QVERIFY(std::abs(fourier.Output[2].Im - 1) < 1e-15);
    }
};

QTEST_GUILESS_MAIN(TransformTest)
#include "tst_transform.moc"
