#include "VoiceAnalysis/QuickFourier.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

// The real transform against a plain discrete Fourier transform in long
// double, e^(-2 pi i k n / N), on signals whose spectra are known in shape
// (an impulse, a cosine on a bin, Nyquist) and on noise, at every length
// the stages' arrangement treats apart (odd and even powers of two).
namespace {

struct TLongComplex
{
    long double Re = 0, Im = 0;
};

std::vector<TLongComplex> PlainTransform(const std::vector<double>& input)
{
    const std::size_t length = input.size();
    std::vector<TLongComplex> bins(length / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k)
        for (std::size_t n = 0; n < length; ++n) {
            const long double angle = -2 * std::numbers::pi_v<long double> * static_cast<long double>((k * n) % length)
                / length;
            bins[k].Re += input[n] * std::cos(angle);
            bins[k].Im += input[n] * std::sin(angle);
        }
    return bins;
}

std::vector<double> Signal(const QString& kind, int length)
{
    std::vector<double> samples(std::size_t(length), 0.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        if (kind == QLatin1String("impulse"))
            samples[n] = n == 3 ? 1.0 : 0.0;
        else if (kind == QLatin1String("cosine"))
            samples[n] = std::cos(2 * std::numbers::pi * double((n * std::size_t(length / 4 - 1)) % std::size_t(length))
                                  / length);
        else if (kind == QLatin1String("nyquist"))
            samples[n] = n % 2 == 0 ? 1.0 : -1.0;
        else
            samples[n] = uniform(random);
    }
    return samples;
}

} // namespace

class TestQuickFourier : public QObject
{
    Q_OBJECT
private slots:
    void matchesThePlainTransform_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("kind");
        for (const int length : {4, 8, 16, 32, 128, 1024, 2048})
            for (const char* kind : {"impulse", "cosine", "nyquist", "noise"})
                QTest::addRow("%d %s", length, kind) << length << QString::fromLatin1(kind);
    }

    void matchesThePlainTransform()
    {
        QFETCH(int, length);
        QFETCH(QString, kind);
        TQuickFourier fourier(length);
        fourier.Input = Signal(kind, length);
        const std::vector<TLongComplex> expected = PlainTransform(fourier.Input);
        long double largest = 0;
        for (const TLongComplex& bin : expected)
            largest = std::max(largest, std::hypot(bin.Re, bin.Im));
        // Run twice: a transform leaves nothing behind for the next.
        for (int run = 0; run < 2; ++run) {
            fourier.Execute();
            QCOMPARE(fourier.Output.size(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                const long double error = std::hypot(fourier.Output[k].Re - expected[k].Re,
                                                     fourier.Output[k].Im - expected[k].Im);
                QVERIFY2(error <= 1e-13L * largest,
                         qPrintable(
                             QStringLiteral("bin %1: %2 off, of %3").arg(k).arg(double(error)).arg(double(largest))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestQuickFourier)

#include "tst_quickfourier.moc"
