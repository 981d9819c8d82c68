/*
 * Synthesises sounds whose pitch, noise level or spectrum is set by formula, runs them through the
 * pitch classes and holds the results to those figures. Most tests take a signal from Voice,
 * analyse it by TwoLooks or directly by TPitchAnalysis, and read the contour through Voiced, whose
 * sorted output Quantile needs. The rate-halving and interpolation tests at the end check the
 * numeric helpers alone, on plain sines and a cosine. Random signals come from fixed seeds and
 * nothing is shared between tests, so each can be run alone.
 */
#include "VoiceAnalysis/HalfRate.h"
#include "VoiceAnalysis/PitchAnalysis.h"
#include "VoiceAnalysis/PitchRange.h"
#include "VoiceAnalysis/SincInterpolation.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

// The pitch analysis on signals whose pitch is known, in process: every
// voice from a bass's E2 to a soprano's C6 found without help, nothing in
// noise and silence, the frames where Praat places them, a sound handed on
// in pieces giving what it gives whole, and the interpolation under it.
namespace {

constexpr double Rate = 16000; // Hz, the command's signal
constexpr double Pi = std::numbers::pi;

// A voice: harmonics of f0 falling 6 dB an octave up to 7 kHz, with a
// vibrato of `cents` either way 5.5 times a second.
std::vector<double> Voice(double f0, double seconds, double cents = 0)
{
    std::vector<double> samples(static_cast<std::size_t>(seconds * Rate));
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / Rate;
        // The phase, in cycles, is summed sample by sample, so a changing frequency bends the wave
        // without a jump. Multiplying the momentary frequency by t instead would give a swing that
        // grows with time. At 0 cents the factor is 2^0 = 1 and the pitch stays at f0.
        phase += f0 * std::pow(2.0, cents / 1200 * std::sin(2 * Pi * 5.5 * t)) / Rate;
        double value = 0;
        // The bound looks at f0 without its vibrato: 1046.5 Hz gets six harmonics, the last at
        // 6279 Hz. A swing of 50 cents raises them by under 3 per cent, which keeps the highest
        // below the 8000 Hz Nyquist frequency.
        for (int h = 1; h * f0 < 7000; ++h)
            value += 6000.0 / h * std::sin(2 * Pi * h * phase);
        samples[i] = value;
    }
    return samples;
}

// The pitches above 0 Hz, in ascending order: an unvoiced frame holds 0. The order in time is
// lost, but front() and back() are the lowest and highest pitch. Empty when no frame is voiced, so
// callers check the size before they read an element.
std::vector<double> Voiced(const TPitchContour& contour)
{
    std::vector<double> voiced;
    std::copy_if(contour.Hertz.begin(), contour.Hertz.end(), std::back_inserter(voiced),
                 [](double hertz) { return hertz > 0; });
    std::sort(voiced.begin(), voiced.end());
    return voiced;
}

// The command's two looks: over every voice, then within this one's range.
TPitchContour TwoLooks(const std::vector<double>& samples)
{
    const TPitchContour first = TPitchAnalysis::Of(samples, Rate,
                                                   TPitchSettings::Autocorrelation(TPitchRange::FirstLookFloorHz,
                                                                                   TPitchRange::FirstLookCeilingHz));
    const std::optional<TPitchRange> range = TPitchRange::OfVoice(first);
    // Without a range there is nothing to narrow the second look to, so the first contour is the
    // answer. The noise tests then count the voiced frames of that one.
    if (!range)
        return first;
    return TPitchAnalysis::Of(samples, Rate, TPitchSettings::Autocorrelation(range->FloorHz, range->CeilingHz));
}

} // namespace

// Qt Test calls each _data slot first and then its namesake once per row. The name and type in
// QFETCH must match the column added there.
class TestPitch : public QObject
{
    Q_OBJECT
private slots:
    void everyVoiceInItsOctave_data()
    {
        QTest::addColumn<double>("f0");
        QTest::addColumn<double>("cents"); // vibrato either way
        QTest::addColumn<QString>("note");
        QTest::newRow("bass E2") << 82.41 << 0.0 << "E2";
        QTest::newRow("bass A2 with vibrato") << 110.0 << 50.0 << "A2";
        QTest::newRow("tenor C4") << 261.63 << 0.0 << "C4";
        QTest::newRow("mezzo A4 with vibrato") << 440.0 << 50.0 << "A4";
        QTest::newRow("soprano E5") << 659.26 << 0.0 << "E5";
        QTest::newRow("soprano A5 with vibrato") << 880.0 << 50.0 << "A5";
        QTest::newRow("soprano C6") << 1046.5 << 0.0 << "C6";
    }
    void everyVoiceInItsOctave()
    {
        QFETCH(double, f0);
        QFETCH(double, cents);
        QFETCH(QString, note);
        const TPitchContour contour = TwoLooks(Voice(f0, 1.5, cents));
        const std::vector<double> voiced = Voiced(contour);
        QVERIFY2(double(voiced.size()) >= 0.95 * double(contour.Hertz.size()),
                 qPrintable(QString::number(voiced.size())));
        const double median = Quantile(voiced, 0.5);
        // Half a per cent is under 9 cents, so a median an octave off, at half or twice f0, fails
        // by far.
        QVERIFY2(std::abs(median / f0 - 1) < 0.005, qPrintable(QString::number(median)));
        // NoteName puts a signed number of cents after the note, so the sign marks where the
        // octave digit ends; either sign will do.
        QVERIFY2(NoteName(median).startsWith(note + QLatin1Char('+'))
                     || NoteName(median).startsWith(note + QLatin1Char('-')),
                 qPrintable(NoteName(median)));
        // The vibrato's swing is followed, not smoothed away.
        const double swing = std::pow(2.0, cents / 1200);
        // From lowest to highest the pitch spans swing squared. For 50 cents swing is 1.029 and
        // the full span 1.059; the power 1.8 asks for 90 of the 100 cents, about 1.052 after the
        // 0.999. Without vibrato the bound is 0.999, which any steady contour meets.
        QVERIFY(voiced.back() / voiced.front() > std::pow(swing, 1.8) * 0.999);
        QVERIFY(contour.FloorHz < f0 / swing && contour.CeilingHz > f0 * swing);
    }

    void noVoiceWithoutOne_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("white noise at -70 dBFS") << 0;
        QTest::newRow("room noise at -70 dBFS, rumble and hum") << 1;
        QTest::newRow("dithered silence") << 2;
        QTest::newRow("digital silence") << 3;
    }
    void noVoiceWithoutOne()
    {
        QFETCH(int, kind);
        std::mt19937 random(11);
        std::normal_distribution<double> gauss(0.0, 1.0);
        std::vector<double> samples(std::size_t(3 * Rate));
        // In 16-bit sample units: 32768 * 10^-3.5 is about 10.4.
        const double level = 32768 * std::pow(10.0, -70.0 / 20); // rms
        double rumble = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // A one-pole low-pass of white noise. Its rms settles at 0.1 / sqrt(1 - 0.995^2),
            // about 1, so the rumble comes out as strong as `level` itself.
            rumble = 0.995 * rumble + 0.1 * gauss(random);
            const double t = double(i) / Rate;
            switch (kind) {
            case 0:
                samples[i] = level * gauss(random);
                break;
            case 1:
                samples[i] = level * (0.6 * gauss(random) + rumble + 0.05 * std::sin(2 * Pi * 50 * t));
                break;
            case 2:
                samples[i] = std::uniform_int_distribution<int>(-1, 1)(random);
                break;
            default:
                samples[i] = 0;
            }
        }
        const TPitchContour contour = TwoLooks(samples);
        // An empty contour would have no voiced frames either, and the next check would pass
        // without having tested anything.
        QVERIFY(!contour.Hertz.empty());
        QCOMPARE(Voiced(contour).size(), std::size_t(0));
    }

    // Praat's Sampled_shortTermAnalysis: as many frames as fit, centred.
    void framesWherePraatPlacesThem_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("floorHz");
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("firstSeconds");
        // The frames are 1 + floor((length - window) / step), laid evenly about the middle of the
        // sound. Here 0.96 / 0.01 gives 97 frames spanning 0.96 s, the first at 0.5 - 0.48 = 0.02
        // s. In the next row 0.47 / 0.0075 gives 63, the first at 0.25 - 31 * 0.0075 = 0.0175 s.
        QTest::newRow("1 s, 75 Hz: 40 ms window, 10 ms step") << 1.0 << 75.0 << 97 << 0.02;
        QTest::newRow("0.5 s, 100 Hz: 30 ms window, 7.5 ms step") << 0.5 << 100.0 << 63 << 0.0175;
        QTest::newRow("shorter than the window") << 0.03 << 75.0 << 0 << 0.0;
    }
    void framesWherePraatPlacesThem()
    {
        QFETCH(double, seconds);
        QFETCH(double, floorHz);
        QFETCH(int, frames);
        QFETCH(double, firstSeconds);
        const TPitchContour contour = TPitchAnalysis::Of(Voice(200, seconds), Rate,
                                                         TPitchSettings::Autocorrelation(floorHz, 600));
        QCOMPARE(int(contour.Hertz.size()), frames);
        QCOMPARE(contour.Strength.size(), contour.Hertz.size());
        if (frames > 0)
            QVERIFY2(std::abs(contour.FirstSeconds - firstSeconds) < 1e-9,
                     qPrintable(QString::number(contour.FirstSeconds)));
    }

    // Pieces of any size give the whole's contour, with the whole's peak.
    void piecesGiveTheWhole_data()
    {
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("crossCorrelation");
        QTest::newRow("one sample at a time") << 1 << false;
        QTest::newRow("37 samples") << 37 << false;
        QTest::newRow("512-sample blocks") << 512 << false;
        QTest::newRow("512-sample blocks, cc") << 512 << true;
    }
    void piecesGiveTheWhole()
    {
        QFETCH(int, piece);
        QFETCH(bool, crossCorrelation);
        // Speech-like: a voice gliding up and down with pauses between.
        std::vector<double> samples = Voice(140, 2.0, 300);
        // The gate closes for about 40 per cent of each 0.67 s cycle, leaving pauses of some 0.27
        // s, so pieces also begin and end within silence and at its edges.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] *= std::sin(2 * Pi * 1.5 * double(i) / Rate) > -0.3 ? 1.0 : 0.0;
        const TPitchSettings settings = crossCorrelation ? TPitchSettings::CrossCorrelation(75, 600)
                                                         : TPitchSettings::Autocorrelation(75, 600);
        TPitchAnalysis whole(settings, Rate, static_cast<long long>(samples.size()));
        whole.Add(samples);
        // Read once all samples are in and given to the second analysis from the start, since that
        // one sees the sound only piece by piece.
        const double peak = whole.Peak();
        TPitchAnalysis analysis(settings, Rate, static_cast<long long>(samples.size()), peak);
        for (std::size_t i = 0; i < samples.size(); i += std::size_t(piece))
            analysis.Add(std::span(samples).subspan(i, std::min(std::size_t(piece), samples.size() - i)));
        const TPitchContour pieces = analysis.Finish();
        const TPitchContour expected = whole.Finish();
        // Vectors are compared element by element with no tolerance: the way a sound is cut may
        // not change even the last bit.
        QCOMPARE(pieces.Hertz, expected.Hertz);
        QCOMPARE(pieces.Strength, expected.Strength);
        // Both kinds of frame must occur, or equal contours would prove little: all voiced would
        // leave the pauses untested, all unvoiced the pitch.
        QVERIFY(Voiced(expected).size() > expected.Hertz.size() / 2);
        QVERIFY(Voiced(expected).size() < expected.Hertz.size());
    }

    // Harmonicity's settings: the strength r of a clean periodic sound is
    // near 1, and falls with noise as 10 log10 (r / (1 - r)) says.
    void strengthFollowsTheNoise()
    {
        std::mt19937 random(5);
        std::normal_distribution<double> gauss(0.0, 1.0);
        std::vector<double> samples = Voice(200, 1.0);
        double power = 0;
        for (double sample : samples)
            power += sample * sample / double(samples.size());
        // A hundredth of the voice's power makes r about 100 / 101 = 0.990, and 10 log10 (r / (1 -
        // r)) then gives 20 dB. The accepted 17 to 23 dB are r from 0.980 to 0.995.
        const double noise = std::sqrt(power / 100); // 20 dB under the voice
        for (double& sample : samples)
            sample += noise * gauss(random);
        const TPitchContour contour = TPitchAnalysis::Of(samples, Rate,
                                                         TPitchSettings::Harmonicity(0.01, 75, 0.1, 1.0));
        // Five frames are dropped at either end, where the sound starts and stops; this needs a
        // contour of at least ten. Quantile needs the rest sorted.
        std::vector<double> strengths(contour.Strength.begin() + 5, contour.Strength.end() - 5);
        std::sort(strengths.begin(), strengths.end());
        const double r = Quantile(strengths, 0.5);
        const double hnr = 10 * std::log10(r / (1 - r));
        QVERIFY2(hnr > 17 && hnr < 23, qPrintable(QString::number(hnr)));
    }

    // The first look's rate halving: the band below a third of the Nyquist
    // frequency passes, what lies above the new Nyquist frequency is gone.
    void halfRateKeepsTheLowBand_data()
    {
        QTest::addColumn<double>("hertz"); // at 16 kHz
        QTest::addColumn<double>("leastDb");
        QTest::addColumn<double>("mostDb");
        QTest::newRow("200 Hz passes") << 200.0 << -0.1 << 0.1;
        QTest::newRow("2500 Hz passes") << 2500.0 << -1.0 << 0.1;
        // At the halved rate of 8000 Hz a tone left in at 5500 Hz would fold to 2500 Hz, and one
        // at 7000 Hz to 1000 Hz. The test sums the output's power at whatever frequency, so a
        // folded tone counts against the limit.
        QTest::newRow("5500 Hz is gone") << 5500.0 << -200.0 << -40.0;
        QTest::newRow("7000 Hz is gone") << 7000.0 << -200.0 << -60.0;
    }
    void halfRateKeepsTheLowBand()
    {
        QFETCH(double, hertz);
        QFETCH(double, leastDb);
        QFETCH(double, mostDb);
        std::vector<double> input(16000);
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = std::sin(2 * Pi * hertz * double(i) / Rate);
        // One object takes all the pieces, as it must carry its state from one to the next: after
        // an odd piece the choice of every second sample has to go on where it stopped. Each call
        // appends to `output`, which ends at exactly half the input's length.
        THalfRate half;
        std::vector<double> output;
        // In pieces of odd length, as blocks of a stream.
        for (std::size_t i = 0; i < input.size(); i += 333)
            half.Process(std::span(input).subspan(i, std::min<std::size_t>(333, input.size() - i)), output);
        QCOMPARE(output.size(), input.size() / 2);
        double power = 0;
        // The first 100 output samples are left out, so the onset of the tone does not weigh on
        // the level.
        for (std::size_t i = 100; i < output.size(); ++i)
            power += output[i] * output[i] / double(output.size() - 100);
        // A sine of amplitude 1 has a mean square of 0.5, so 0 dB means it came through unchanged.
        const double db = 10 * std::log10(power / 0.5);
        QVERIFY2(db >= leastDb && db <= mostDb, qPrintable(QString::number(db)));
    }

    // Between samples of a band-limited curve the interpolation reads the
    // curve, and the maximum is found between samples.
    void sincReadsBetweenSamples()
    {
        std::vector<double> curve(200);
        // Neither number is whole, so the top falls between samples: the nearest, at 100, reads
        // only cos(2 Pi * 0.4 / 17.3) = 0.989. That misses 1 by five times the tolerance below, so
        // returning the highest sample would not pass.
        const double period = 17.3, peak = 100.4;
        for (std::size_t i = 0; i < curve.size(); ++i)
            curve[i] = std::cos(2 * Pi * (double(i) - peak) / period);
        for (double x : {60.25, 99.5, 100.4, 133.7})
            QVERIFY2(std::abs(SincInterpolate(curve, x, 70) - std::cos(2 * Pi * (x - peak) / period)) < 2e-3,
                     qPrintable(QString::number(x)));
        const TCurvePeak found = ImprovedMaximum(curve, 100, 70);
        QVERIFY2(std::abs(found.Position - peak) < 1e-3, qPrintable(QString::number(found.Position)));
        QVERIFY(std::abs(found.Value - 1) < 2e-3);
        // At a whole position the sample itself comes back, and a position before the start gives
        // the first sample.
        QCOMPARE(SincInterpolate(curve, 42.0, 70), curve[42]);
        QCOMPARE(SincInterpolate(curve, -3.0, 70), curve.front());
    }
};

// Runs the slots without a GUI application. The class is declared in a .cpp file, so the code moc
// generates for Q_OBJECT has to be included after it.
QTEST_GUILESS_MAIN(TestPitch)
#include "tst_pitch.moc"
