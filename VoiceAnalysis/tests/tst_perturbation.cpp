#include "VoiceAnalysis/GlottalPulses.h"
#include "VoiceAnalysis/Perturbation.h"
#include "VoiceAnalysis/Vibrato.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

// The pulses, jitter, shimmer and vibrato on sounds and contours made with
// their answers known: periods alternating between two lengths, pulses of
// alternating height, a contour swinging as a sine.
namespace {

constexpr double Rate = 16000;

// A contour voiced at `hertz` throughout `seconds`, a frame every 10 ms.
TPitchContour SteadyContour(double hertz, double seconds)
{
    TPitchContour contour;
    contour.FirstSeconds = 0.005;
    contour.StepSeconds = 0.01;
    contour.Hertz.assign(std::size_t(seconds / contour.StepSeconds), hertz);
    contour.Strength.assign(contour.Hertz.size(), 0.9f);
    contour.FloorHz = 75;
    contour.CeilingHz = 600;
    return contour;
}

// Decaying ringing from each of `pulses` (in seconds), of the heights given
// in turn.
std::vector<double> Ringing(const std::vector<double>& pulses, const std::vector<double>& heights, double seconds)
{
    std::vector<double> samples(std::size_t(seconds * Rate), 0.0);
    for (std::size_t p = 0; p < pulses.size(); ++p)
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = (double(i) + 0.5) / Rate - pulses[p];
            if (t >= 0 && t < 0.004)
                samples[i] += heights[p % heights.size()] * std::exp(-t / 0.001)
                    * std::sin(2 * std::numbers::pi * 700 * t);
        }
    return samples;
}

} // namespace

class TestPerturbation : public QObject
{
    Q_OBJECT
private slots:
    // Periods alternating between 5 ms and 5 ms + d differ by d each time:
    // the jitter is d over the mean period.
    void jitterOfAlternatingPeriods_data()
    {
        QTest::addColumn<double>("difference"); // s
        QTest::newRow("0.2 %") << 0.00001;
        QTest::newRow("2 %") << 0.0001;
    }
    void jitterOfAlternatingPeriods()
    {
        QFETCH(double, difference);
        std::vector<double> pulses{0.1};
        for (int i = 0; i < 200; ++i)
            pulses.push_back(pulses.back() + (i % 2 == 0 ? 0.005 : 0.005 + difference));
        TPerturbation perturbation;
        const std::vector<double> silence(std::size_t(2 * Rate), 0.0);
        perturbation.Add(pulses, {silence, 0, Rate});
        QVERIFY(perturbation.JitterPct());
        QCOMPARE_LE(std::abs(*perturbation.JitterPct() - 100 * difference / (0.005 + difference / 2)), 1e-9);
        // Silence has no amplitude to compare.
        QVERIFY(!perturbation.ShimmerPct());
    }

    // A gap longer than a period between two stretches is no period: the
    // jitter is that of the stretches alone.
    void gapIsNoPeriod()
    {
        std::vector<double> first, second;
        for (int i = 0; i < 50; ++i)
            first.push_back(0.1 + 0.005 * i + (i % 2) * 0.00005);
        for (int i = 0; i < 50; ++i)
            second.push_back(1.0 + 0.005 * i + (i % 2) * 0.00005);
        TPerturbation perturbation;
        const std::vector<double> silence(std::size_t(2 * Rate), 0.0);
        perturbation.Add(first, {silence, 0, Rate});
        perturbation.Add(second, {silence, 0, Rate});
        QVERIFY(perturbation.JitterPct());
        // The mean period is 5 ms to within a part in 5000.
        QCOMPARE_LE(std::abs(*perturbation.JitterPct() - 100 * 0.0001 / 0.005), 0.002);
    }

    // Pulses found on ringing at known instants, with heights alternating
    // 1 and 1 + s: the pulses where they were made, the shimmer about
    // s / (1 + s / 2).
    void pulsesAndShimmerOfRinging_data()
    {
        QTest::addColumn<double>("step"); // height difference
        QTest::newRow("2 %") << 0.02;
        QTest::newRow("8 %") << 0.08;
    }
    void pulsesAndShimmerOfRinging()
    {
        QFETCH(double, step);
        std::vector<double> made;
        for (double t = 0.2; t < 0.8; t += 0.005)
            made.push_back(t);
        const std::vector<double> samples = Ringing(made, {1.0, 1.0 + step}, 1.0);
        const TPitchContour contour = SteadyContour(200, 1.0);
        double lastRight = -1e300;
        const TGlottalPulses::TSound sound{samples, 0, Rate};
        const std::vector<double> pulses = TGlottalPulses::Of(sound, contour, 0.2, 0.8, 1.0, lastRight);
        QVERIFY2(pulses.size() >= made.size() - 2, qPrintable(QString::number(pulses.size())));
        // Each found pulse lies on the same point of its period.
        const double offset = pulses[pulses.size() / 2] - made[made.size() / 2];
        for (std::size_t i = 1; i + 1 < pulses.size(); ++i) {
            const double nearest = std::round((pulses[i] - offset - 0.2) / 0.005) * 0.005 + 0.2;
            QVERIFY2(std::abs(pulses[i] - offset - nearest) < 2e-6, qPrintable(QString::number(pulses[i])));
        }
        TPerturbation perturbation;
        perturbation.Add(pulses, sound);
        QVERIFY(perturbation.ShimmerPct());
        const double expected = 100 * step / (1 + step / 2);
        QVERIFY2(std::abs(*perturbation.ShimmerPct() - expected) < 0.05 * expected,
                 qPrintable(QString::number(*perturbation.ShimmerPct())));
        QVERIFY(*perturbation.JitterPct() < 0.05);
    }

    // A contour swinging as a sine about a rising note: its rate and extent;
    // a straight or gliding one and a short one: none.
    void vibratoOfContours_data()
    {
        QTest::addColumn<double>("rateHz");
        QTest::addColumn<double>("cents");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("found");
        QTest::newRow("4.5 Hz, 120 cents") << 4.5 << 120.0 << 3.0 << true;
        QTest::newRow("7 Hz, 20 cents") << 7.0 << 20.0 << 2.0 << true;
        QTest::newRow("straight") << 5.0 << 0.0 << 3.0 << false;
        QTest::newRow("too short for three swings") << 5.0 << 60.0 << 0.5 << false;
    }
    void vibratoOfContours()
    {
        QFETCH(double, rateHz);
        QFETCH(double, cents);
        QFETCH(double, seconds);
        QFETCH(bool, found);
        TPitchContour contour = SteadyContour(220, seconds);
        for (std::size_t i = 0; i < contour.Hertz.size(); ++i) {
            const double t = contour.SecondsOf(i);
            const double glide = 50 * t; // cents a second
            contour.Hertz[i] = 220
                * std::pow(2.0, (glide + cents * std::sin(2 * std::numbers::pi * rateHz * t)) / 1200);
        }
        const TVibrato vibrato = TVibrato::Of(contour);
        QCOMPARE(bool(vibrato.RateHz), found);
        QCOMPARE(bool(vibrato.ExtentCents), found);
        if (!found)
            return;
        QCOMPARE_LE(std::abs(*vibrato.RateHz - rateHz), 0.05);
        QCOMPARE_LE(std::abs(*vibrato.ExtentCents - cents), 0.03 * cents);
    }
};

QTEST_GUILESS_MAIN(TestPerturbation)
#include "tst_perturbation.moc"
