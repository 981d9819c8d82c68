/*
 * Synthesises test sounds, writes them through libsndfile, and computes in process the average
 * that the command's output is compared with. Vowels are built as vectors of doubles in 16-bit
 * units: a harmonic source with a little noise goes through Resonate once per formant, then is
 * faded and scaled. WriteSamples turns such a vector into a signal function for WriteSound, which
 * does the encoding. The functions with a peer path write two files from one vector, one altered
 * and one plain.
 */
#include "Ltas/tests/SoundFixture.h"

#include "Ltas/BlockReader.h"
#include "VoiceAnalysis/ChartSpectrum.h"
#include "VoiceAnalysis/LtasAverage.h"
#include "VoiceAnalysis/VoiceSpectrum.h"

#include <QFile>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <vector>

// The ceiling less one keeps the top harmonic strictly below 5 kHz: at 1000 Hz it gives 5 - 1 = 4,
// so the last harmonic is 4000 Hz.
double HarmonicVoice(double hertz, double t)
{
    // Every harmonic below 5 kHz.
    return Harmonics(hertz, t, int(std::ceil(5000 / hertz)) - 1, 6000);
}

void WriteSound(const QString& path, int format, int rate, int channels, double seconds, const TSignal& signal)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY2(file, sf_strerror(nullptr));
    // 16-bit PCM takes the values as they are, rounded to the nearest
    // integer; other encodings take libsndfile's float scale, where 1.0 is
    // 16-bit full scale (32768), the scale the command reads with.
    const bool integerUnits = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    if (integerUnits)
        sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    const double scale = integerUnits ? 1.0 : 1.0 / 32768;
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<double> samples(static_cast<std::size_t>(frames * channels));
    for (sf_count_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] = signal(double(f) / rate, c) * scale;
    const sf_count_t written = sf_writef_double(file, samples.data(), frames);
    // Closed before the count is compared, because QCOMPARE returns on a mismatch and would leave
    // the file open.
    sf_close(file);
    QCOMPARE(written, frames);
}

std::vector<double> WholeFileAverage(const QString& path, int points, TAverageMethod method)
{
    TBlockReader reader(path, 0.0, std::nullopt);
    TLtasAverage average(points, {TLtasGate::TRule::Given, 0});
    TVoiceSpectrum voice;
    TChartSpectrum chart;
    reader.ReadBlocks([&](std::span<const double, TBlockReader::BlockLength> block) {
        // The chart gives a spectrum for each block, the tapered window only when Add returns
        // true, so the two methods average different numbers of spectra.
        if (method == TAverageMethod::Chart)
            average.AddSpectrum(chart.Of(block));
        else if (voice.Add(block))
            average.AddSpectrum(voice.Spectrum());
    });
    average.Finish();
    return average.Mean();
}

double Harmonics(double f0, double t, int count, double amplitude)
{
    double value = 0;
    for (int h = 1; h <= count; ++h)
        value += amplitude / h * std::sin(2 * std::numbers::pi * f0 * h * t);
    return value;
}

void Resonate(std::vector<double>& samples, int rate, double hertz, double bandwidth)
{
    const double r = std::exp(-std::numbers::pi * bandwidth / rate);
    // With a = 1 - b - c the gain at 0 Hz is a / (1 - b - c) = 1, so a cascade of resonators
    // leaves the lowest frequencies at their level.
    const double b = 2 * r * std::cos(2 * std::numbers::pi * hertz / rate), c = -r * r, a = 1 - b - c;
    double y1 = 0, y2 = 0;
    for (double& sample : samples) {
        const double y = a * sample + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        sample = y;
    }
}

std::vector<double> Vowel(int rate, double seconds, const std::function<double(double)>& f0, const TFormants& formants,
                          double breath)
{
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, breath);
    std::vector<double> samples(static_cast<std::size_t>(rate * seconds));
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double pitch = f0(double(i) / rate);
        // The phase is summed in cycles from the momentary pitch, so a gliding f0 causes no jumps
        // in the wave.
        phase += pitch / rate;
        double value = noise(random);
        for (int h = 1; h * pitch < rate / 2.0 && h <= 80; ++h)
            value += std::sin(2 * std::numbers::pi * h * phase) / (h * h);
        samples[i] = value;
    }
    for (const auto& [hertz, bandwidth] : formants)
        Resonate(samples, rate, hertz, bandwidth);
    // At 44100 Hz this is 2205 samples. The sound must be at least this long, or the indices below
    // run out of range.
    const auto fade = static_cast<std::size_t>(0.05 * rate);
    for (std::size_t i = 0; i < fade; ++i) {
        samples[i] *= double(i) / double(fade);
        samples[samples.size() - 1 - i] *= double(i) / double(fade);
    }
    double peak = 0;
    for (double sample : samples)
        peak = std::max(peak, std::abs(sample));
    for (double& sample : samples)
        sample *= 8192 / peak;
    return samples;
}

void WriteSamples(const QString& path, int rate, const std::vector<double>& samples)
{
    WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, double(samples.size()) / rate, [&](double t, int) {
        // The signal gets a time, not an index: rounding t * rate recovers the index where
        // truncation could land one sample lower.
        return samples[std::min(samples.size() - 1, static_cast<std::size_t>(std::lround(t * rate)))];
    });
}

void WriteWithOffset(const QString& path, const QString& peerPath, int rate, const std::vector<double>& samples,
                     double offset)
{
    std::vector<double> shifted = samples;
    for (double& sample : shifted)
        sample += offset;
    WriteSamples(path, rate, shifted);
    WriteSamples(peerPath, rate, samples);
}

void WriteCutShort(const QString& path, const QString& peerPath, int rate, const std::vector<double>& samples,
                   std::size_t kept)
{
    constexpr qint64 HeaderBytes = 44; // of a 16-bit mono WAV file as libsndfile writes it
    WriteSamples(path, rate, samples);
    QFile file(path);
    QVERIFY(file.size() == HeaderBytes + 2 * qint64(samples.size()));
    // The odd byte is half of the next sample: with 1000 samples kept, the file is 44 + 2000 + 1 =
    // 2045 bytes long.
    QVERIFY(file.resize(HeaderBytes + 2 * qint64(kept) + 1));
    WriteSamples(peerPath, rate, std::vector<double>(samples.begin(), samples.begin() + qint64(kept)));
}

const TFormants VowelA{{700, 80}, {1220, 90}, {2600, 120}, {3300, 150}, {3750, 200}};
const TFormants SungA{{700, 80}, {1220, 90}, {2600, 120}, {2900, 100}, {3300, 150}};

double Vibrato(double hertz, double t)
{
    // The swing is 1/24 octave, so 440 Hz moves up to about 452.9 Hz.
    return hertz * std::pow(2.0, 0.5 / 12 * std::sin(2 * std::numbers::pi * 5.5 * t));
}
