// The analysis tick driven tick by tick with chosen samples: the weighted
// spectrum, the calibration timeline, the noise gate, "Hit", "Adapt Noise
// Level" and "8000 Hz".
#include "WindowFixture.h"

#include "FastFourier/FastFourier.h"
#include "LineIn/LineIn.h"
#include "Wykres/Wykres.h"
#include "app/StatusBar.h"
#include "base/Nearest.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <complex>

namespace {

constexpr int SampleRate = 16000;
constexpr long double Pi = 3.141592653589793238462643383279502884L;

// Fills the published block with a sum of sines (frequency in Hz, amplitude).
void Feed(std::initializer_list<std::pair<double, double>> sines)
{
    TLiveBlock::TSamples samples;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        long double value = 0;
        for (const auto& [frequency, amplitude] : sines)
            value += amplitude * std::sin(2 * Pi * frequency * n / SampleRate);
        samples[n] = qint16(Nearest(value));
    }
    LiveBlock.Publish(samples);
}

void FeedSilence()
{
    Feed({});
}

// Amplitude of bin k of the block followed by 512 zeros, by a plain DFT.
long double DftAmplitude(int k)
{
    const TLiveBlock::TSamples samples = LiveBlock.Latest().Samples;
    std::complex<long double> sum;
    for (std::size_t n = 0; n < samples.size(); ++n)
        sum += std::polar<long double>(samples[n], -2 * Pi * k * n / 1024);
    return 2 * std::abs(sum) / 1024;
}

long double Weight(int i)
{
    return 1.0L - std::exp(-0.08L * i);
}

// The window with its analysis timer and capture stopped: the test ticks
// itself and owns LiveBlock.
class TTickFixture : public TWindowFixture
{
public:
    TTickFixture()
    {
        Main->Timer2->stop();
        Main->LineIn1->Stop();
        FeedSilence();
    }

    TForm1& Form() { return *Main; }
    TWykres& Chart() { return *Main->Wykres1; }
    QString Status() { return Main->StatusBar1->PanelText(); }
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Main->Timer2Timer();
    }
    // Runs the calibration to its end (23 ticks) on the current block.
    void Calibrate() { Tick(23); }
    double LivePeak()
    {
        const auto& y = Chart().Wykr1Y;
        return *std::max_element(y.begin(), y.end());
    }
};

} // namespace

class TestAnalysisTick : public QObject
{
    Q_OBJECT

private slots:
    void tickWritesTheWeightedSpectrumOfTheBlockAndZeros();
    void calibrationTimeline();
    void silentCalibrationNeverPins();
    void gateComparesTheRealPeakWithTheIntegerThreshold_data();
    void gateComparesTheRealPeakWithTheIntegerThreshold();
    void adaptNoiseLevelRestartsAndKeepsTheLastCandidate();
    void hitStoresTheLastSpectrumWithoutRedrawing();
    void range8000HzKeepsTemplateBins();
};

void TestAnalysisTick::tickWritesTheWeightedSpectrumOfTheBlockAndZeros()
{
    TTickFixture fixture;
    Feed({{1000, 10000}, {2500, 3000}});
    fixture.Chart().Wykr1Y[0] = -7; // the tick never writes index 0
    fixture.Tick();

    const auto& y = fixture.Chart().Wykr1Y;
    QCOMPARE(y.size(), std::size_t(256));
    QCOMPARE(y[0], -7.0);
    // 1000 Hz is bin 64: amplitude 5000 of the padded block, weight 0.99402.
    QVERIFY2(std::abs(y[64] - 4970.1) < 0.5, qPrintable(QString::number(y[64])));
    for (int i = 1; i < 256; ++i) {
        // The product of amplitude and weight is formed in extended precision.
        const long double amplitude = fixture.Form().FastFourier1->Amplitude(quint32(i));
        QCOMPARE(y[std::size_t(i)], double(amplitude * Weight(i)));
        // And the amplitude is that of the 512 samples followed by 512 zeros.
        QVERIFY2(std::abs(amplitude - DftAmplitude(i)) < 1e-6L, qPrintable(QString::number(i)));
    }
    for (std::size_t i = 512; i < 1024; ++i)
        QCOMPARE(fixture.Form().FastFourier1->Input[i].Re, 0.0);
    for (const TComplex& value : fixture.Form().FastFourier1->Input)
        QCOMPARE(value.Im, 0.0);
}

void TestAnalysisTick::calibrationTimeline()
{
    TTickFixture fixture;
    fixture.Main->StatusBar1->SetPanelText(QStringLiteral("tone.wav"));

    // Ticks 1 to 4 measure nothing, however loud.
    Feed({{1000, 20000}});
    for (int tick = 1; tick <= 4; ++tick) {
        fixture.Tick();
        QCOMPARE(CalibrationTicks, tick);
        QCOMPARE(NoiseLevel, 0);
        QCOMPARE(LevelCandidate, 0);
    }
    // Ticks 5 to 22 measure: the threshold is the largest peak x 1.25.
    std::int32_t expected = 0;
    for (int tick = 5; tick <= 22; ++tick) {
        Feed({{1000, tick == 12 ? 3000.0 : 1000.0 + tick}});
        fixture.Tick();
        const std::int32_t candidate = Nearest(static_cast<long double>(fixture.LivePeak()) * 1.25L);
        QCOMPARE(LevelCandidate, candidate);
        expected = std::max(expected, candidate);
        QCOMPARE(NoiseLevel, expected);
        QCOMPARE(CalibrationTicks, tick);
        QVERIFY(Calibrating);
        QVERIFY(!fixture.Chart().FixedY);
    }
    QVERIFY(expected > 3000 * 0.5 * 1.25 * 0.99);
    // No calibration tick draws or writes the status bar, nor does tick 23,
    // which ends the calibration.
    Feed({{1000, 20000}});
    fixture.Tick();
    QVERIFY(!Calibrating);
    QCOMPARE(CalibrationTicks, 22);
    QCOMPARE(NoiseLevel, expected);
    QVERIFY(fixture.Chart().Picture().isNull());
    QCOMPARE(fixture.Status(), QStringLiteral("tone.wav"));
    // Tick 24 is the first to draw and to show the threshold.
    fixture.Tick();
    QVERIFY(!fixture.Chart().Picture().isNull());
    QCOMPARE(fixture.Status(), QStringLiteral("Auto Detect of Noise Level = %1").arg(expected));
    QCOMPARE(CalibrationTicks, 22);
    QCOMPARE(NoiseLevel, expected);
}

void TestAnalysisTick::silentCalibrationNeverPins()
{
    TTickFixture fixture;
    fixture.Calibrate();
    QCOMPARE(NoiseLevel, 0);
    for (int tick = 0; tick < 5; ++tick) {
        fixture.Tick();
        QVERIFY(!fixture.Chart().FixedY);
        QCOMPARE(fixture.Status(), QStringLiteral("Auto Detect of Noise Level = 0"));
    }
}

void TestAnalysisTick::gateComparesTheRealPeakWithTheIntegerThreshold_data()
{
    QTest::addColumn<double>("peak");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("equal") << 7000.0 << 7000 << false;
    QTest::newRow("below") << 7000.0 << 7001 << true;
    QTest::newRow("above") << 7000.0 << 6999 << false;
    QTest::newRow("a fraction below") << 6999.9 << 7000 << true;
    QTest::newRow("a half above") << 7000.5 << 7000 << false;
}

void TestAnalysisTick::gateComparesTheRealPeakWithTheIntegerThreshold()
{
    QFETCH(double, peak);
    QFETCH(int, level);
    QFETCH(bool, fixed);
    TTickFixture fixture;
    fixture.Calibrate();
    NoiseLevel = level;
    // A silent block leaves the live peak at index 0, which no tick writes.
    fixture.Chart().Wykr1Y[0] = peak;
    fixture.Tick();
    QCOMPARE(fixture.Chart().FixedY, fixed);
    // A pinned live trace is drawn on 0 .. 10000, otherwise on its own range.
    QCOMPARE(fixture.Chart().Wykr1MaxY, fixed ? 10000.0 : peak);
    QCOMPARE(fixture.Status(), QStringLiteral("Auto Detect of Noise Level = %1").arg(level));
}

void TestAnalysisTick::adaptNoiseLevelRestartsAndKeepsTheLastCandidate()
{
    TTickFixture fixture;
    TForm1& form = fixture.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Timer2->stop();

    // A noisy room at start-up.
    Feed({{1000, 4000}});
    fixture.Calibrate();
    fixture.Tick();
    const std::int32_t noisy = NoiseLevel;
    QVERIFY(noisy > 2000);
    QCOMPARE(LevelCandidate, noisy);
    const QString status = fixture.Status();

    // F5 restarts the calibration; nothing else changes until it ends.
    QTest::keyClick(&form, Qt::Key_F5);
    QVERIFY(Calibrating);
    QCOMPARE(NoiseLevel, 0);
    QCOMPARE(CalibrationTicks, 0);
    QCOMPARE(LevelCandidate, noisy);
    QCOMPARE(fixture.Status(), status);

    // In silence the first four ticks still carry the old candidate.
    FeedSilence();
    fixture.Tick();
    QCOMPARE(NoiseLevel, noisy);
    // F5 during a calibration starts it over without clearing the candidate.
    fixture.Tick(8);
    QCOMPARE(LevelCandidate, 0);
    form.AdaptNoiseLevel1->trigger();
    QCOMPARE(CalibrationTicks, 0);
    QCOMPARE(NoiseLevel, 0);
    fixture.Calibrate();
    QVERIFY(!Calibrating);
    QCOMPARE(NoiseLevel, 0);
    QCOMPARE(fixture.Status(), status);
    fixture.Tick();
    QCOMPARE(fixture.Status(), QStringLiteral("Auto Detect of Noise Level = 0"));
}

void TestAnalysisTick::hitStoresTheLastSpectrumWithoutRedrawing()
{
    TTickFixture fixture;
    TWykres& chart = fixture.Chart();
    fixture.Calibrate();
    Feed({{1000, 10000}});
    fixture.Tick();
    const QImage drawn = chart.Picture().copy();
    const bool fixed = chart.FixedY;
    chart.Wykr2Y[0] = -3;
    // The next block is not transformed: Hit takes what the last tick computed.
    Feed({{500, 10000}});
    QTest::mouseClick(fixture.Form().BitBtn5, Qt::LeftButton);
    QCOMPARE(chart.Wykr2Y[0], -3.0);
    for (std::size_t i = 1; i < 256; ++i)
        QCOMPARE(chart.Wykr2Y[i], chart.Wykr1Y[i]);
    QCOMPARE(chart.FixedY, fixed);
    QCOMPARE(chart.Picture(), drawn);
}

void TestAnalysisTick::range8000HzKeepsTemplateBins()
{
    TTickFixture fixture;
    TForm1& form = fixture.Form();
    TWykres& chart = fixture.Chart();
    // 1000 Hz is bin 64, 4687.5 Hz bin 300: beyond the 4000 Hz range.
    Feed({{1000, 8000}, {4687.5, 6000}});
    fixture.Tick(5);
    QCOMPARE(CalibrationTicks, 5);

    form.N8000Hz1->trigger();
    QVERIFY(form.N8000Hz1->isChecked());
    QVERIFY(form.Timer2->isActive());
    form.Timer2->stop();
    QCOMPARE(chart.NumPoints(), 512);
    QCOMPARE(chart.StepX, 15.625);
    QCOMPARE(chart.Wykr1Y[300], 0.0);
    // Hit before the next tick fills the new bins from the last transform.
    form.BitBtn5Click();
    QVERIFY(std::abs(chart.Wykr2Y[300] - 3000) < 5);
    QVERIFY(std::abs(chart.Wykr2Y[64] - 4000 * Weight(64)) < 5);
    const std::vector<double> lowBins(chart.Wykr2Y.begin(), chart.Wykr2Y.begin() + 256);
    // A calibration in progress goes on counting.
    fixture.Tick();
    QCOMPARE(CalibrationTicks, 6);

    form.N8000Hz1->trigger();
    form.Timer2->stop();
    QVERIFY(!form.N8000Hz1->isChecked());
    QCOMPARE(chart.NumPoints(), 256);
    QCOMPARE(chart.StepX, 15.625);
    QVERIFY(std::equal(lowBins.begin(), lowBins.end(), chart.Wykr2Y.begin(), chart.Wykr2Y.end()));

    form.N8000Hz1Click();
    form.Timer2->stop();
    QVERIFY(form.N8000Hz1->isChecked());
    QCOMPARE(chart.Wykr2Y.size(), std::size_t(512));
    for (std::size_t i = 256; i < 512; ++i)
        QCOMPARE(chart.Wykr2Y[i], 0.0);
    QVERIFY(std::equal(lowBins.begin(), lowBins.end(), chart.Wykr2Y.begin()));
}

VORLENA_WINDOW_TEST_MAIN(TestAnalysisTick)
#include "tst_analysistick.moc"
