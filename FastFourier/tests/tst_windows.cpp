/*
 * Feeds TFastFourier known samples and compares the weighted Input with window factors worked out
 * by hand. Each test sets the sample count first, then fills Input, then either calls ApplyWindow
 * with an explicit kind or lets Execute pick it from the Window field. Both change Input in place,
 * so a test that needs the earlier values copies them before the next call.
 */
#include "FastFourier/FastFourier.h"

#include <QtTest>

#include <cmath>
#include <vector>

using Factors = std::vector<double>;
Q_DECLARE_METATYPE(Factors)

// The window weighting of the input: its factors, what it leaves alone, and
// that Execute applies it to Input itself, once per call.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void factors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Factors>("expected");
        QTest::newRow("0 none") << 0 << Factors{1, 1, 1, 1};
        QTest::newRow("1 triangle, 8") << 1 << Factors{0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25};
        // With N = 5 the rise is i / 2.5, giving 0, 0.4, 0.8, and the fall is 2 - i / 2.5, giving
        // 0.8, 0.4. The peak of 1 lies between two samples and is never reached.
        QTest::newRow("1 triangle, odd 5 rises to (N-1)/2") << 1 << Factors{0, 0.4, 0.8, 0.8, 0.4};
        // At i = 1 the phase is a quarter turn: 0.42 - 0.5 * 0 + 0.08 * -1 = 0.34.
        QTest::newRow("2 Blackman, 4") << 2 << Factors{0, 0.34, 1, 0.34};
        QTest::newRow("3 squared Hann, 4") << 3 << Factors{0, 0.25, 1, 0.25};
        QTest::newRow("4 Hann, 4") << 4 << Factors{0, 0.5, 1, 0.5};
        QTest::newRow("4 Hann, 8") << 4 << Factors{0, (1 - std::sqrt(0.5)) / 2, 0.5, (1 + std::sqrt(0.5)) / 2,
                                                   1, (1 + std::sqrt(0.5)) / 2, 0.5, (1 - std::sqrt(0.5)) / 2};
        QTest::newRow("5 Hamming, 4") << 5 << Factors{0.08, 0.54, 1, 0.54};
        QTest::newRow("6 none") << 6 << Factors{1, 1, 1, 1};
        QTest::newRow("7 none") << 7 << Factors{1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("255 none") << 255 << Factors{1, 1};
    }
    void factors()
    {
        QFETCH(int, kind);
        QFETCH(Factors, expected);
        TFastFourier fourier;
        fourier.SetNumSamples(static_cast<quint32>(expected.size()));
        // A real part of 1 turns into the factor itself, and an imaginary part that differs per
        // index shows any scaling or mix-up of that half.
        for (std::size_t i = 0; i < expected.size(); ++i)
            fourier.Input[i] = {1.0, 7.0 + static_cast<double>(i)};
        fourier.ApplyWindow(static_cast<std::uint8_t>(kind));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The bound is absolute because the relative comparison of QCOMPARE is of no use where
            // the expected factor is 0.
            QVERIFY2(std::abs(fourier.Input[i].Re - expected[i]) < 1e-15,
                     qPrintable(QStringLiteral("i = %1: %2").arg(i).arg(fourier.Input[i].Re, 0, 'g', 17)));
            QCOMPARE(fourier.Input[i].Im, 7.0 + static_cast<double>(i));
        }
    }

    void factorMultipliesTheValue()
    {
        // The centre of every window is 1 and its shoulders scale the value.
        for (std::uint8_t kind = 1; kind <= 5; ++kind) {
            TFastFourier fourier;
            fourier.SetNumSamples(4);
            for (auto& x : fourier.Input)
                x = {-8, 0};
            fourier.ApplyWindow(kind);
            QCOMPARE(fourier.Input[2].Re, -8.0);
            QVERIFY(fourier.Input[1].Re < 0 && fourier.Input[1].Re > -8);
        }
    }

    void constantsAreExtendedReals()
    {
        // 0.54 - 0.46 in extended precision rounds to the double nearest 0.08,
        // while the same difference of doubles is 0.08000000000000002.
        QVERIFY(0.54 - 0.46 != 0.08);
        TFastFourier fourier;
        fourier.SetNumSamples(4);
        fourier.Input[0] = {1, 0};
        fourier.ApplyWindow(5);
        QCOMPARE(fourier.Input[0].Re, 0.08);
    }

    void executeWeightsInputOncePerCall()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        fourier.Window = 4;
        for (auto& x : fourier.Input)
            x = {1, 0};
        fourier.Execute();
        // Sum of the periodic Hann window over a full period: N / 2.
        QVERIFY(std::abs(fourier.Output[0].Re - 4) < 1e-15);
        // Input started as all ones, so this copy holds the bare Hann factors.
        const std::vector<TComplex> once = fourier.Input;
        QCOMPARE(once[2].Re, 0.5);
        fourier.Execute();
        // The second call weights the already weighted Input, so each factor appears squared: 0.5
        // at index 2 becomes 0.25.
        for (std::size_t i = 0; i < once.size(); ++i)
            QVERIFY(std::abs(fourier.Input[i].Re - once[i].Re * once[i].Re) < 1e-16);
        // Sum of the squared Hann window over a full period: 3N / 8.
        QVERIFY(std::abs(fourier.Output[0].Re - 3) < 1e-15);
    }

    void executeWithoutWindowRepeatsExactly()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(16);
        // Window keeps its initial value here, and the Input check below holds only if that value
        // means no weighting.
        for (quint32 i = 0; i < 16; ++i)
            fourier.Input[i] = {std::sin(static_cast<double>(i)), 0};
        const std::vector<TComplex> input = fourier.Input;
        fourier.Execute();
        const std::vector<TComplex> first = fourier.Output;
        fourier.Execute();
        // Comparing bytes leaves no rounding tolerance: a difference in the last bit fails.
        QCOMPARE(std::memcmp(fourier.Input.data(), input.data(), 16 * sizeof(TComplex)), 0);
        QCOMPARE(std::memcmp(fourier.Output.data(), first.data(), 16 * sizeof(TComplex)), 0);
    }
};

QTEST_GUILESS_MAIN(WindowTest)
#include "tst_windows.moc"
