#include "Ltas/BlockReader.h"
#include "Ltas/tests/SoundFixture.h"
#include "Spectrum/SpectrumWeights.h"
#include "VoiceAnalysis/ChartSpectrum.h"
#include "VoiceAnalysis/LtasAverage.h"
#include "Wykres/Wykres.h"

#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

// The average spectrum of files with known content, read through the real
// decoding and conversion: tones land on their bins with the amplitudes the
// transform predicts, a converted file gives the spectrum of its 16 kHz
// original, and the noise gate keeps out what the program would gate out.
namespace {

constexpr int Points = 256;           // chart points, 0 .. 4000 Hz
constexpr int CalibrationBlocks = 22; // the program's calibration ticks
constexpr int BlockLength = TBlockReader::BlockLength;

struct TResult
{
    std::vector<double> Mean;
    long long Used = 0;
    long long Seen = 0;
    double Gate = 0;
};

TResult Average(const QString& path, TLtasGate gate, int points = Points, TLtasMean mean = TLtasMean::Power)
{
    TBlockReader reader(path, 0.0, std::nullopt);
    TLtasAverage average(points, gate, mean);
    TChartSpectrum chart;
    reader.ReadBlocks([&](std::span<const double, BlockLength> block) { average.AddSpectrum(chart.Of(block)); });
    average.Finish();
    return {average.Mean(), average.BlocksUsed(), average.BlocksSeen(), average.NoiseLevel()};
}

TLtasGate Given(double level)
{
    return {TLtasGate::TRule::Given, level};
}
const TLtasGate FromRecording{TLtasGate::TRule::Recording, 0};
const TLtasGate StartUp{TLtasGate::TRule::StartUp, 0};

double Sine(double amplitude, double hertz, double t)
{
    return amplitude * std::sin(2 * std::numbers::pi * hertz * t);
}

// Two tones whose periods divide a block, so every block holds whole periods
// and its transform sees a tone exactly on a bin: 1000 Hz (bin 64, 16
// samples a period) and 2500 Hz (bin 160, 6.4 samples, 80 periods a block).
constexpr double LowHz = 1000, LowAmplitude = 8000;
constexpr double HighHz = 2500, HighAmplitude = 3000;
constexpr int LowBin = 64, HighBin = 160;
double Tones(double t, int)
{
    return Sine(LowAmplitude, LowHz, t) + Sine(HighAmplitude, HighHz, t);
}

// A voice-like sound: 220 Hz with 15 falling harmonics, and a vibrato-free
// formant bump near 3 kHz; the same on every channel but at two levels whose
// mean is the mono signal.
double Voice(double t)
{
    double value = 0;
    for (int h = 1; h <= 16; ++h) {
        const double formant = 1.0 + 1.5 * std::exp(-std::pow((220.0 * h - 3000.0) / 400.0, 2));
        value += Sine(2500.0 / h * formant, 220.0 * h, t);
    }
    return value;
}
double StereoVoice(double t, int channel)
{
    return Voice(t) * (channel == 0 ? 1.2 : 0.8);
}

double Largest(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

} // namespace

Q_DECLARE_METATYPE(TLtasGate)
Q_DECLARE_METATYPE(TLtasMean)

class TestSpectrum : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(FDir.isValid()); }

    // A block of 512 samples padded to 1024 points reads a tone on a bin as
    // half its peak, times the bin's weight.
    void tonesPeakAtTheirBinsWithPredictedAmplitudes()
    {
        const QString path = FDir.filePath(QStringLiteral("16000-1-16.wav"));
        WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 3.0, Tones);
        const TResult result = Average(path, Given(0));
        QCOMPARE(result.Seen, 3 * 16000 / BlockLength);
        QCOMPARE(result.Used, result.Seen);
        QCOMPARE(int(result.Mean.size()), Points);
        QCOMPARE(result.Mean[0], 0.0);

        const double low = LowAmplitude / 2 * double(TSpectrumWeights::Weight(LowBin));
        const double high = HighAmplitude / 2 * double(TSpectrumWeights::Weight(HighBin));
        // 16-bit rounding of the samples moves the amplitudes by far less than 0.1 %.
        QVERIFY2(std::abs(result.Mean[LowBin] - low) < low * 1e-3, qPrintable(QString::number(result.Mean[LowBin])));
        QVERIFY2(std::abs(result.Mean[HighBin] - high) < high * 1e-3,
                 qPrintable(QString::number(result.Mean[HighBin])));
        // The two highest local peaks are the tones' bins; leakage sidelobes
        // of the low tone stay below the high tone.
        std::vector<std::pair<double, int>> peaks;
        for (std::size_t i = 1; i + 1 < result.Mean.size(); ++i)
            if (result.Mean[i] > result.Mean[i - 1] && result.Mean[i] > result.Mean[i + 1])
                peaks.emplace_back(result.Mean[i], int(i));
        std::sort(peaks.rbegin(), peaks.rend());
        QVERIFY(peaks.size() >= 2);
        QCOMPARE(peaks[0].second, LowBin);
        QCOMPARE(peaks[1].second, HighBin);
    }

    // The same voice at 16 kHz mono, and at other rates, channel counts and
    // encodings: after mixing and conversion the average spectra agree
    // within `tolerance` of their peak at every point.
    void convertedFileMatchesItsSixteenKilohertzOriginal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("tolerance");
        const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        QTest::newRow("44100-2-16.wav") << "44100-2-16.wav" << wav16 << 44100 << 0.001;
        QTest::newRow("48000-2-float.wav")
            << "48000-2-float.wav" << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 48000 << 0.001;
        QTest::newRow("22050-2-16.flac") << "22050-2-16.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 22050 << 0.001;
        QTest::newRow("8000-2-16.wav, up-sampled") << "8000-2-16.wav" << wav16 << 8000 << 0.001;
        // Lossy: the encoder drops detail on its own.
        QTest::newRow("44100-2.ogg") << "44100-2.ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 44100 << 0.02;
    }
    void convertedFileMatchesItsSixteenKilohertzOriginal()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(double, tolerance);
        constexpr double Seconds = 4.0;
        const QString original = FDir.filePath(QStringLiteral("16000-1-16.wav"));
        const QString converted = FDir.filePath(name);
        WriteSound(original, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, Seconds,
                   [](double t, int) { return Voice(t); });
        WriteSound(converted, format, rate, 2, Seconds, StereoVoice);
        TResult expected = Average(original, Given(0));
        TResult actual = Average(converted, Given(0));
        // 8000 Hz holds nothing above 4000 Hz; the original's harmonics end at 3520 Hz.
        QCOMPARE(actual.Seen, expected.Seen);
        const double peak = Largest(expected.Mean);
        double worst = 0;
        for (std::size_t i = 0; i < expected.Mean.size(); ++i)
            worst = std::max(worst, std::abs(actual.Mean[i] - expected.Mean[i]) / peak);
        QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("largest difference %1 of the peak").arg(worst)));
    }

    // Blocks of hum first, as long as the program's calibration, then tones:
    // the start-up rule (1.25 times the hum's peak), the recording's own
    // levels and a given gate between the two levels all keep out every hum
    // block, and the average is the tones' own.
    void gateKeepsOutTheQuietStart_data()
    {
        QTest::addColumn<TLtasGate>("gate");
        QTest::newRow("start-up rule") << StartUp;
        QTest::newRow("the recording's levels") << FromRecording;
        QTest::newRow("given between hum and tones") << Given(1000);
    }
    void gateKeepsOutTheQuietStart()
    {
        QFETCH(TLtasGate, gate);
        // 312.5 Hz, bin 20: 10 whole periods a block.
        constexpr double HumHz = 312.5, HumAmplitude = 300;
        constexpr double HumSeconds = double(CalibrationBlocks * BlockLength) / 16000;
        const QString tones = FDir.filePath(QStringLiteral("tones.wav"));
        const QString humThenTones = FDir.filePath(QStringLiteral("hum-then-tones.wav"));
        WriteSound(tones, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 2.0, Tones);
        WriteSound(humThenTones, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, HumSeconds + 2.0,
                   [&](double t, int c) { return t < HumSeconds ? Sine(HumAmplitude, HumHz, t) : Tones(t, c); });
        const TResult expected = Average(tones, Given(0));
        const TResult actual = Average(humThenTones, gate);
        QCOMPARE(actual.Seen, expected.Seen + CalibrationBlocks);
        QCOMPARE(actual.Used, expected.Seen);
        const double humPeak = HumAmplitude / 2 * double(TSpectrumWeights::Weight(20));
        if (gate.Rule == TLtasGate::TRule::StartUp)
            QVERIFY2(std::abs(actual.Gate - 1.25 * humPeak) <= 1, qPrintable(QString::number(actual.Gate)));
        // The recording's gate: the hum's level with the program's headroom,
        // placed on a quarter-decibel step below it.
        if (gate.Rule == TLtasGate::TRule::Recording)
            QVERIFY2(actual.Gate <= 1.25 * humPeak + 1 && actual.Gate >= 1.25 * humPeak / 1.03,
                     qPrintable(QString::number(actual.Gate)));
        for (std::size_t i = 0; i < expected.Mean.size(); ++i)
            QVERIFY(std::abs(actual.Mean[i] - expected.Mean[i]) <= 1e-3 * LowAmplitude);
    }

    // The recording's gate keeps a voice wherever it is: one that starts at
    // the first sample and never pauses, steady or swelling by 15 dB, keeps
    // every block (the start-up rule would take its first blocks for noise);
    // between stretches of room noise it keeps the voice's blocks and at most
    // a stray noise block or two (room noise peaks vary, as in the program).
    void recordingGateKeepsTheVoice_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<long long>("voiceBlocks");
        QTest::addColumn<long long>("strayNoise"); // noise blocks that may pass
        QTest::newRow("steady, no pause") << "steady" << 93LL << 0LL;
        QTest::newRow("swelling 15 dB, no pause") << "swelling" << 93LL << 0LL;
        QTest::newRow("between room noise") << "noise-voice-noise" << 61LL << 2LL;
    }
    void recordingGateKeepsTheVoice()
    {
        QFETCH(QString, shape);
        QFETCH(long long, voiceBlocks);
        QFETCH(long long, strayNoise);
        constexpr double Seconds = 93.0 * BlockLength / 16000;      // whole blocks
        constexpr double NoiseSeconds = 16.0 * BlockLength / 16000; // at each end
        const QString path = FDir.filePath(QStringLiteral("voice.wav"));
        std::mt19937 random(7);
        std::normal_distribution<double> room(0.0, 20.0);
        WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, Seconds, [&](double t, int) {
            if (shape == QLatin1String("swelling"))
                return Voice(t) * std::pow(10.0, -0.75 * std::abs(t - Seconds / 2) / (Seconds / 2));
            if (shape == QLatin1String("noise-voice-noise") && (t < NoiseSeconds || t >= Seconds - NoiseSeconds))
                return room(random);
            return Voice(t);
        });
        const TResult result = Average(path, FromRecording);
        QCOMPARE(result.Seen, 93LL);
        QVERIFY2(result.Used >= voiceBlocks && result.Used <= voiceBlocks + strayNoise,
                 qPrintable(QStringLiteral("%1 blocks kept").arg(result.Used)));
    }

    // The average power per point, not the mean amplitude: blocks of one
    // tone alternating between two levels average to the root of their
    // mean square, or with the amplitude mean to their mean.
    void averagesPowerOrAmplitude_data()
    {
        QTest::addColumn<TLtasMean>("mean");
        QTest::newRow("power") << TLtasMean::Power;
        QTest::newRow("amplitude") << TLtasMean::Amplitude;
    }
    void averagesPowerOrAmplitude()
    {
        QFETCH(TLtasMean, mean);
        constexpr double Loud = 8000, Quiet = 1000;
        const QString path = FDir.filePath(QStringLiteral("loud-quiet.wav"));
        WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 64.0 * BlockLength / 16000, [](double t, int) {
            const bool loud = int(t * 16000 / BlockLength) % 2 == 0;
            return Sine(loud ? Loud : Quiet, LowHz, t);
        });
        const TResult result = Average(path, Given(0), Points, mean);
        QCOMPARE(result.Used, 64LL);
        const double level = mean == TLtasMean::Power ? std::sqrt((Loud * Loud + Quiet * Quiet) / 2)
                                                      : (Loud + Quiet) / 2;
        const double expected = level / 2 * double(TSpectrumWeights::Weight(LowBin));
        QVERIFY2(std::abs(result.Mean[LowBin] - expected) < expected * 1e-3,
                 qPrintable(QStringLiteral("%1, expected %2").arg(result.Mean[LowBin]).arg(expected)));
    }

    // A converted file keeps the top of the 0 .. 8000 Hz view: a tone at
    // 7812.5 Hz (bin 500) reads within 1 dB of the same tone at 16 kHz.
    void conversionKeepsTheTopBand_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("22050 Hz") << 22050;
        QTest::newRow("44100 Hz") << 44100;
        QTest::newRow("48000 Hz") << 48000;
    }
    void conversionKeepsTheTopBand()
    {
        QFETCH(int, rate);
        constexpr int TopBin = 500, WidePoints = 512; // 7812.5 Hz; chart points of 0 .. 8000 Hz
        const auto tone = [](double t, int) { return Sine(8000, 7812.5, t); };
        const QString original = FDir.filePath(QStringLiteral("top-16000.wav"));
        const QString converted = FDir.filePath(QStringLiteral("top-converted.wav"));
        WriteSound(original, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 1.0, tone);
        WriteSound(converted, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, 1.0, tone);
        const TResult expected = Average(original, Given(0), WidePoints);
        const TResult actual = Average(converted, Given(0), WidePoints);
        const double decibels = 20 * std::log10(actual.Mean[TopBin] / expected.Mean[TopBin]);
        QVERIFY2(std::abs(decibels) <= 1.0, qPrintable(QStringLiteral("%1 dB").arg(decibels)));
    }

    void gateAboveEveryBlockLeavesNoAverage()
    {
        const QString path = FDir.filePath(QStringLiteral("tones.wav"));
        WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 1.0, Tones);
        const TResult result = Average(path, Given(40960));
        QVERIFY(result.Seen > 0);
        QCOMPARE(result.Used, 0);
        QVERIFY(result.Mean.empty());
    }

    // The gate's peak is the chart's PeakY of the same trace.
    void peakIsTheChartsPeak()
    {
        const QString path = FDir.filePath(QStringLiteral("tones.wav"));
        WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 0.1, Tones);
        const TResult result = Average(path, Given(0));
        TWykres chart;
        chart.SetNumPoints(Points);
        chart.Wykr1Y = result.Mean;
        QCOMPARE(TLtasAverage::Peak(result.Mean), chart.PeakY());
    }

private:
    QTemporaryDir FDir;
};

QTEST_MAIN(TestSpectrum)
#include "tst_spectrum.moc"
