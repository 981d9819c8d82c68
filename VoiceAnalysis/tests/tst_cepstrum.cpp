#include "VoiceAnalysis/CepstralPeakProminence.h"

#include <QTest>

#include <cmath>
#include <random>
#include <vector>

// The smoothed cepstral peak prominence on sounds whose cepstrum is known in
// kind: a pulse train's peak stands far out at its period, noise has none to
// speak of, the level matters little (as in Praat, through the zero
// quefrency), and a sound shorter than a window has no value.
namespace {

constexpr int Rate = TCepstralPeakProminence::SampleRate;

std::vector<float> Pulses(double hertz, double seconds, double noise, double scale)
{
    std::mt19937 random(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<float> samples(std::size_t(seconds * Rate));
    const auto period = static_cast<std::size_t>(std::lround(Rate / hertz));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(scale * ((i % period == 0 ? 1.0 : 0.0) + noise * normal(random)));
    return samples;
}

std::optional<double> Cpps(const std::vector<float>& samples, std::size_t piece)
{
    TCepstralPeakProminence cpps;
    for (std::size_t i = 0; i < samples.size(); i += piece)
        cpps.Add(std::span<const float>(samples).subspan(i, std::min(piece, samples.size() - i)));
    return cpps.Finish().Mean();
}

} // namespace

class TestCepstrum : public QObject
{
    Q_OBJECT
private slots:
    void pulsesStandOutOfNoise()
    {
        const std::optional<double> clear = Cpps(Pulses(125, 1.0, 0.001, 1), 4096);
        const std::optional<double> noisy = Cpps(Pulses(125, 1.0, 0.1, 1), 4096);
        const std::optional<double> noise = Cpps(Pulses(125, 1.0, 100, 1), 4096);
        QVERIFY(clear && noisy && noise);
        const QString figures = QStringLiteral("%1, %2, %3 dB").arg(*clear).arg(*noisy).arg(*noise);
        QVERIFY2(*clear > *noisy + 5 && *noisy > *noise + 5, qPrintable(figures));
        QVERIFY2(*noise < 8, qPrintable(figures));
    }

    // 40 dB of level move it by under a tenth of a dB; how the samples are
    // handed over does not move it at all.
    void levelAndPiecesDoNotMatter()
    {
        const std::optional<double> whole = Cpps(Pulses(200, 0.6, 0.05, 1), 6000);
        const std::optional<double> loud = Cpps(Pulses(200, 0.6, 0.05, 100), 6000);
        const std::optional<double> pieces = Cpps(Pulses(200, 0.6, 0.05, 1), 7);
        QVERIFY(whole && loud && pieces);
        QCOMPARE_LE(std::abs(*whole - *loud), 0.1);
        QCOMPARE(*pieces, *whole);
    }

    void shorterThanAWindowHasNone()
    {
        QVERIFY(!Cpps(Pulses(200, 0.099, 0.01, 1), 100));
        QVERIFY(Cpps(Pulses(200, 0.1, 0.01, 1), 100));
    }
};

QTEST_GUILESS_MAIN(TestCepstrum)
#include "tst_cepstrum.moc"
