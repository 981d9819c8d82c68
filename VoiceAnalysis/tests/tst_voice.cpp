#include "VoiceAnalysis/BlockSpectrum.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

// The tapered window's spectrum of known signals and the measures'
// arithmetic, in process.
namespace {

using TSignal = std::function<double(double t)>;
constexpr int BlockLength = TVoiceSpectrum::BlockLength;

// Feeds `seconds` of the signal at 16 000 Hz, block by block; calls
// onWindow after each window.
void Feed(TVoiceSpectrum& spectrum, const TSignal& signal, double seconds, const std::function<void()>& onWindow)
{
    std::array<double, BlockLength> block{};
    const auto blocks = static_cast<long long>(seconds * 16000 / BlockLength);
    for (long long b = 0; b < blocks; ++b) {
        for (int i = 0; i < BlockLength; ++i)
            block[std::size_t(i)] = signal(double(b * BlockLength + i) / 16000);
        if (spectrum.Add(block))
            onWindow();
    }
}

double Harmonics(double f0, double t)
{
    double value = 0;
    for (int h = 1; h * f0 < 7000; ++h)
        value += 6000.0 / h * std::sin(2 * std::numbers::pi * h * f0 * t);
    return value;
}

} // namespace

class TestVoice : public QObject
{
    Q_OBJECT
private slots:
    // A sine's squares add up to A^2 / 2 and peak at its point, wherever it
    // falls between two; a window comes every 64 ms.
    void sineKeepsItsPower_data()
    {
        QTest::addColumn<double>("hertz");
        QTest::addColumn<double>("amplitude");
        QTest::newRow("1000 Hz, on a point") << 1000.0 << 8000.0;
        QTest::newRow("440 Hz, between points") << 440.0 << 3000.0;
        QTest::newRow("7000 Hz") << 7000.0 << 1000.0;
        QTest::newRow("50 Hz") << 50.0 << 20000.0;
    }
    void sineKeepsItsPower()
    {
        QFETCH(double, hertz);
        QFETCH(double, amplitude);
        TVoiceSpectrum spectrum;
        int windows = 0;
        Feed(
            spectrum, [&](double t) { return amplitude * std::sin(2 * std::numbers::pi * hertz * t); }, 1.0,
            [&] {
                ++windows;
                if (windows < 2) // the first window is half silence
                    return;
                const std::vector<double>& values = spectrum.Spectrum();
                QCOMPARE(values.size(), std::size_t(512));
                double squares = 0;
                for (double value : values)
                    squares += value * value;
                QVERIFY2(std::abs(squares / (amplitude * amplitude / 2) - 1) < 0.005,
                         qPrintable(QString::number(squares)));
                const auto peak = std::max_element(values.begin(), values.end()) - values.begin();
                QCOMPARE(double(peak), std::round(hertz / 15.625));
                QCOMPARE(spectrum.WindowPeak() <= amplitude, true);
            });
        QCOMPARE(windows, 15); // 31 blocks of 32 ms, a window every second one
    }

    // Between the harmonics of a steady voice the taper keeps the trough 60 dB
    // or more under the harmonic; an untapered block fills it.
    void troughsStayDeep()
    {
        TVoiceSpectrum spectrum;
        std::vector<double> power(512, 0.0);
        Feed(
            spectrum, [](double t) { return Harmonics(250, t); }, 2.0,
            [&] {
                for (std::size_t k = 0; k < power.size(); ++k)
                    power[k] += spectrum.Spectrum()[k] * spectrum.Spectrum()[k];
            });
        // 250 Hz is point 16; halfway to 500 Hz, point 24.
        QVERIFY2(10 * std::log10(power[16] / power[24]) > 60,
                 qPrintable(QString::number(10 * std::log10(power[16] / power[24]))));
    }

    void noteNames_data()
    {
        QTest::addColumn<double>("hertz");
        QTest::addColumn<QString>("name");
        QTest::newRow("A4") << 440.0 << "A4+0";
        QTest::newRow("12 cents above A3") << 220 * std::pow(2.0, 12.0 / 1200) << "A3+12";
        QTest::newRow("30 cents below C#5") << 554.365 * std::pow(2.0, -30.0 / 1200) << "C#5-30";
        QTest::newRow("C4") << 261.626 << "C4+0";
        QTest::newRow("49 cents above B2, below C3") << 123.471 * std::pow(2.0, 49.0 / 1200) << "B2+49";
        QTest::newRow("75 Hz") << 75.0 << "D2+37";
    }
    void noteNames()
    {
        QFETCH(double, hertz);
        QFETCH(QString, name);
        QCOMPARE(NoteName(hertz), name);
    }

    void quantiles_data()
    {
        QTest::addColumn<std::vector<double>>("sorted");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("quantile");
        const std::vector<double> four{1, 2, 3, 4};
        QTest::newRow("median of four") << four << 0.5 << 2.5;
        QTest::newRow("lowest") << four << 0.0 << 1.0;
        QTest::newRow("highest") << four << 1.0 << 4.0;
        QTest::newRow("a quarter") << four << 0.25 << 1.5;
        QTest::newRow("one value") << std::vector<double>{7} << 0.95 << 7.0;
    }
    void quantiles()
    {
        QFETCH(std::vector<double>, sorted);
        QFETCH(double, fraction);
        QFETCH(double, quantile);
        QCOMPARE(Quantile(sorted, fraction), quantile);
    }

    // A band that reaches above the recording's Nyquist frequency is not
    // measured; one within it is, from the mean power of its points.
    void measuresOnlyWhatTheBandHolds()
    {
        // A flat spectrum, 10 dB higher from 1000 Hz on.
        std::vector<double> power(512);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] = k * 15.625 >= 1000 ? 10.0 : 1.0;
        const TVoiceMeasures wide = TVoiceMeasures::Measure(power, 8000, {}, 10);
        QCOMPARE(wide.Values[TVoiceMeasures::VoicedFraction], std::optional<double>(0.0));
        QVERIFY(!wide.Values[TVoiceMeasures::PitchMedian]);
        QVERIFY(std::abs(*wide.Values[TVoiceMeasures::Hammarberg]) < 1e-9);
        // 1 .. 4 kHz against 0 .. 1 kHz: 10 dB, but that the point at 1000 Hz
        // lies half in each band: 0 .. 1 kHz holds 63 points of 1, half a
        // point of 1 at 0 Hz and half a point of 10.
        const double lower = (63 + 0.5 + 0.5 * 10) / 64;
        QVERIFY2(std::abs(*wide.Values[TVoiceMeasures::Slope] - 10 * std::log10(10 / lower)) < 1e-9,
                 qPrintable(QString::number(*wide.Values[TVoiceMeasures::Slope])));
        const TVoiceMeasures narrow = TVoiceMeasures::Measure(power, 4000, {}, 10);
        QVERIFY(!narrow.Values[TVoiceMeasures::AlphaRatio]);
        QVERIFY(!narrow.Values[TVoiceMeasures::Hammarberg]);
        QVERIFY(narrow.Values[TVoiceMeasures::EnergyRatio]);
        QCOMPARE(narrow.Text(TVoiceMeasures::AlphaRatio), QString());
    }
};

QTEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"
