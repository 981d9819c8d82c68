#include "Ltas/tests/LtasProcess.h"
#include "Ltas/tests/PeerTools.h"
#include "Ltas/tests/SoundFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

// The command's average against a peer nobody here wrote: Praat's LTAS
// (To Ltas, 15.625 Hz bands, the power spectrum of the whole sound) of
// recordings spoken by espeak-ng. Over 100 .. 4000 Hz the two curves in
// decibels correlate at 0.98 or better with the default average power, and
// better than with the amplitude mean.
//
// And the same in 100 Hz bands, with the voice measures and the pitch,
// against Praat's of the same LTAS definitions and its To Pitch (within the
// voice's quartiles from a first look over 50 .. 1200 Hz), on speech at 8
// to 22 kHz and on sustained spoken and sung vowels made here: a harmonic
// source with breath noise through formant filters.
namespace {

constexpr double LowHz = 100, HighHz = 4000; // compared band
constexpr double LeastCorrelation = 0.98;

// Praat's curve at `hertz`, linear in dB between band centres.
double At(const std::map<double, double>& bands, double hertz)
{
    const auto above = bands.lower_bound(hertz);
    if (above == bands.begin())
        return above->second;
    if (above == bands.end())
        return std::prev(above)->second;
    const auto below = std::prev(above);
    const double share = (hertz - below->first) / (above->first - below->first);
    return below->second + share * (above->second - below->second);
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const auto mean = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    };
    const double ma = mean(a), mb = mean(b);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// The command's CSV against Praat's bands over the compared band.
double CorrelationWithPraat(const QByteArray& csv, const std::map<double, double>& bands)
{
    std::vector<double> ours, theirs;
    for (const QByteArray& line : csv.split('\n').mid(1)) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() != 2)
            continue;
        const double hertz = fields[0].toDouble();
        if (hertz >= LowHz && hertz <= HighHz) {
            ours.push_back(20 * std::log10(fields[1].toDouble()));
            theirs.push_back(At(bands, hertz));
        }
    }
    return ours.size() > 100 ? Correlation(ours, theirs) : 0.0;
}

// Praat's LTAS bins and measures, and its pitch: "name value" lines, the
// LTAS as "ltas hertz decibels".
const char* const PraatMeasuresScript = R"(form Measures
    sentence In
    sentence Out
endform
sound = Read from file: in$
To Ltas: 15.625
bins = Get number of bins
text$ = ""
for bin to bins
    hertz = Get frequency from bin number: bin
    decibels = Get value in bin: bin
    text$ = text$ + "ltas " + fixed$(hertz, 4) + " " + fixed$(decibels, 6) + newline$
endfor
a1 = Get mean: 1000, 5000, "energy"
a2 = Get mean: 50, 1000, "energy"
h1 = Get maximum: 0, 2000, "none"
h2 = Get maximum: 2000, 5000, "none"
r1 = Get mean: 2000, 4000, "energy"
r2 = Get mean: 0, 2000, "energy"
slope = Get slope: 0, 1000, 1000, 4000, "energy"
text$ = text$ + "alpha_ratio_db " + fixed$(a1 - a2, 4) + newline$
text$ = text$ + "hammarberg_index_db " + fixed$(h1 - h2, 4) + newline$
text$ = text$ + "energy_ratio_2_4k_db " + fixed$(r1 - r2, 4) + newline$
text$ = text$ + "ltas_slope_db " + fixed$(slope, 4) + newline$
selectObject: sound
first = To Pitch: 0, 50, 1200
q1 = Get quantile: 0, 0, 0.25, "Hertz"
q3 = Get quantile: 0, 0, 0.75, "Hertz"
selectObject: sound
To Pitch: 0, 0.75 * q1, 1.75 * q3
median = Get quantile: 0, 0, 0.5, "Hertz"
low = Get quantile: 0, 0, 0.05, "Hertz"
high = Get quantile: 0, 0, 0.95, "Hertz"
text$ = text$ + "f0_median_hz " + fixed$(median, 4) + newline$
text$ = text$ + "f0_p5_hz " + fixed$(low, 4) + newline$
text$ = text$ + "f0_p95_hz " + fixed$(high, 4) + newline$
writeFile: out$, text$
)";

struct TPeerResult
{
    std::vector<std::pair<double, double>> Ltas; // band centre in Hz, power
    std::map<QByteArray, double> Measures;
};

TPeerResult PraatMeasures(const QString& sound, const QTemporaryDir& dir)
{
    TPeerResult result;
    for (const QList<QByteArray>& fields : RunPraat(PraatMeasuresScript, sound, dir)) {
        if (fields.size() == 3 && fields[0] == "ltas")
            result.Ltas.emplace_back(fields[1].toDouble(), std::pow(10.0, fields[2].toDouble() / 10));
        else if (fields.size() == 2)
            result.Measures[fields[0]] = fields[1].toDouble();
    }
    return result;
}

// Praat's band values in dB, by band centre.
std::map<double, double> PraatLtas(const QString& sound, const QTemporaryDir& dir)
{
    std::map<double, double> bands;
    for (const auto& [hertz, power] : PraatMeasures(sound, dir).Ltas)
        bands[hertz] = 10 * std::log10(power);
    return bands;
}

constexpr double BandHz = 100;
constexpr double PointHz = 15.625; // both sides' spacing

// Power per 100 Hz band from `lowHz` to `highHz`: each value stands for the
// 15.625 Hz around its frequency and goes to the bands by its share of them.
std::map<int, double> Bands(const std::vector<std::pair<double, double>>& points, double lowHz, double highHz)
{
    std::map<int, double> bands;
    for (const auto& [hertz, power] : points) {
        const double from = hertz - PointHz / 2, to = hertz + PointHz / 2;
        for (int band = int(std::floor(from / BandHz)); band <= int(std::floor(to / BandHz)); ++band) {
            const double overlap = std::min(to, (band + 1) * BandHz) - std::max(from, band * BandHz);
            if (overlap > 0 && band * BandHz >= lowHz && (band + 1) * BandHz <= highHz)
                bands[band] += power * overlap / PointHz;
        }
    }
    return bands;
}

struct TAgreement
{
    double Correlation = 0;
    double MeanDifference = 0; // |dB| after the mean difference is taken off
    int Bands = 0;
};

TAgreement Agreement(const std::map<int, double>& ours, const std::map<int, double>& theirs)
{
    std::vector<double> a, b;
    for (const auto& [band, power] : ours)
        if (theirs.count(band) && power > 0 && theirs.at(band) > 0) {
            a.push_back(10 * std::log10(power));
            b.push_back(10 * std::log10(theirs.at(band)));
        }
    TAgreement agreement;
    agreement.Bands = int(a.size());
    if (a.size() < 3)
        return agreement;
    agreement.Correlation = Correlation(a, b);
    double offset = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        offset += (a[i] - b[i]) / double(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        agreement.MeanDifference += std::abs(a[i] - b[i] - offset) / double(a.size());
    return agreement;
}

// How a peer recording is made.
enum class TMaterial {
    Speech,    // espeak-ng at its 22050 Hz
    Telephone, // espeak-ng through a 300 .. 3400 Hz band at 8000 Hz (sox)
    Spoken,    // a sustained spoken vowel, 44.1 kHz
    Sung,      // a sung vowel with vibrato, 48 kHz
    Notes,     // three sung notes with vibrato, 44.1 kHz
    Offset,    // the sung vowel with a recorder's offset of 0.3 % of full scale; Praat gets it without
};

} // namespace

Q_DECLARE_METATYPE(TMaterial)

class TestPeers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const char* tool : {"praat", "espeak-ng"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian packages praat, espeak-ng)").arg(tool)));
        QVERIFY(FDir.isValid());
        // The peers keep state in the home folder (Praat its preferences in
        // .praat-dir, libpulse a link in .config/pulse): one of the test's
        // own leaves the user's as it was, and theirs out of the answers.
        QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("home")));
        qputenv("HOME", QFile::encodeName(FDir.filePath(QStringLiteral("home"))));
    }

    // espeak-ng writes 22050 Hz, so the conversion is in the path too. It
    // cannot sing: a slow, low phrase stands for singing. (A sustained
    // synthetic vowel, whose spectrum has troughs 60 dB deep, reaches only
    // about 0.93: the program's 32 ms blocks, transformed without a window,
    // fill such troughs, which a recorded voice does not have.)
    void averageFollowsPraat_data()
    {
        QTest::addColumn<QStringList>("voice");
        QTest::newRow("spoken") << QStringList{
            QStringLiteral("The quick brown fox jumps over the lazy dog. A voice teacher listens to every vowel, "
                           "and a singer compares two recordings.")};
        QTest::newRow("slow and low, as sung")
            << QStringList{QStringLiteral("-s"), QStringLiteral("60"), QStringLiteral("-p"), QStringLiteral("30"),
                           QStringLiteral("Happy birthday to you, happy birthday to you")};
    }
    void averageFollowsPraat()
    {
        QFETCH(QStringList, voice);
        const QString sound = FDir.filePath(QStringLiteral("voice.wav"));
        const QStringList speak = QStringList{QStringLiteral("-w"), sound} + voice;
        QVERIFY(Run(QStringLiteral("espeak-ng"), speak));
        const std::map<double, double> bands = PraatLtas(sound, FDir);
        QVERIFY(bands.size() > 500);

        const TLtasRun power = RunLtasCommand({sound}, FDir.path());
        const TLtasRun amplitude = RunLtasCommand({QStringLiteral("--average=amplitude"), sound}, FDir.path());
        QCOMPARE(power.ExitCode, 0);
        QCOMPARE(amplitude.ExitCode, 0);
        const double withPower = CorrelationWithPraat(power.Out, bands);
        const double withAmplitude = CorrelationWithPraat(amplitude.Out, bands);
        const QString figures = QStringLiteral("power %1, amplitude %2").arg(withPower).arg(withAmplitude);
        QVERIFY2(withPower >= LeastCorrelation, qPrintable(figures));
        QVERIFY2(withPower > withAmplitude, qPrintable(figures));
    }

    // The goal against Praat, per recording: the LTAS in 100 Hz bands over
    // 100 .. 4000 Hz (r >= 0.98, mean |difference| after level <= 1.5 dB)
    // and, where the recording has it, over 4000 .. 7800 Hz (r >= 0.95);
    // the alpha ratio, energy ratio and slope within 0.5 dB and the
    // Hammarberg index within 1.5 dB of Praat's on its LTAS; the pitch's
    // median within 3 %, and on sustained vowels and sung notes its 5th and
    // 95th percentiles too (the median of three notes may fall between two).
    void measuresFollowPraat_data()
    {
        QTest::addColumn<TMaterial>("material");
        QTest::addColumn<QStringList>("voice"); // espeak-ng's arguments
        QTest::addColumn<bool>("highBand");     // has 4000 .. 7800 Hz
        QTest::addColumn<bool>("median");
        QTest::addColumn<bool>("percentiles");
        const QStringList none;
        QTest::newRow("English speech")
            << TMaterial::Speech
            << QStringList{QStringLiteral("-v"), QStringLiteral("en"),
                           QStringLiteral("The quick brown fox jumps over the lazy dog. A voice teacher listens to "
                                          "every vowel, and a singer compares two recordings.")}
            << true << true << false;
        QTest::newRow("German speech")
            << TMaterial::Speech
            << QStringList{QStringLiteral("-v"), QStringLiteral("de"),
                           QStringLiteral("Die Sängerin übt jeden Morgen eine Stunde lang Tonleitern und Vokale.")}
            << true << true << false;
        QTest::newRow("Spanish speech")
            << TMaterial::Speech
            << QStringList{QStringLiteral("-v"), QStringLiteral("es"),
                           QStringLiteral("La profesora de canto escucha cada vocal con mucha atención.")}
            << true << true << false;
        QTest::newRow("telephone speech, 8 kHz")
            << TMaterial::Telephone
            << QStringList{QStringLiteral("-v"), QStringLiteral("en"),
                           QStringLiteral("Please leave your message after the tone, and we will call you back.")}
            << false << true << false;
        QTest::newRow("spoken vowel") << TMaterial::Spoken << none << true << true << true;
        QTest::newRow("sung vowel with vibrato") << TMaterial::Sung << none << true << true << true;
        QTest::newRow("three sung notes") << TMaterial::Notes << none << true << false << true;
        QTest::newRow("sung vowel with an offset") << TMaterial::Offset << none << true << true << true;
    }
    void measuresFollowPraat()
    {
        QFETCH(TMaterial, material);
        QFETCH(QStringList, voice);
        QFETCH(bool, highBand);
        QFETCH(bool, median);
        QFETCH(bool, percentiles);
        const QString sound = FDir.filePath(QStringLiteral("peer.wav"));
        QFile::remove(sound);
        QString praatSound = sound; // what Praat is given: the same, unless the offset is left out
        switch (material) {
        case TMaterial::Speech:
            QVERIFY(Speak(sound, voice));
            break;
        case TMaterial::Telephone:
            if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
                QSKIP("sox is not installed (Debian package sox)");
            QVERIFY(SpeakOnTheTelephone(sound, voice, FDir.filePath(QStringLiteral("wide.wav"))));
            break;
        case TMaterial::Spoken:
            WriteSamples(sound, 44100,
                         Vowel(
                             44100, 2.0, [](double t) { return 120 - 10 * t; }, VowelA));
            break;
        case TMaterial::Sung:
            WriteSamples(sound, 48000,
                         Vowel(
                             48000, 3.0, [](double t) { return Vibrato(330, t); }, SungA));
            break;
        case TMaterial::Notes:
            WriteSamples(sound, 44100,
                         Vowel(
                             44100, 3.0,
                             [](double t) {
                                 const double notes[] = {261.63, 329.63, 392.0}; // C4, E4, G4
                                 return Vibrato(notes[std::min(2, int(t))], t);
                             },
                             SungA));
            break;
        case TMaterial::Offset:
            praatSound = FDir.filePath(QStringLiteral("centred.wav"));
            WriteWithOffset(sound, praatSound, 48000,
                            Vowel(
                                48000, 3.0, [](double t) { return Vibrato(330, t); }, SungA),
                            98); // 0.3 % of full scale
            break;
        }
        const TPeerResult praat = PraatMeasures(praatSound, FDir);
        QVERIFY(praat.Ltas.size() > 200);

        const QString measuresPath = FDir.filePath(QStringLiteral("measures.csv"));
        QFile::remove(measuresPath);
        const TLtasRun run = RunLtasCommand({QStringLiteral("--8000"), QStringLiteral("--csv"), QStringLiteral("-"),
                                             QStringLiteral("--measures"), measuresPath, sound},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        std::vector<std::pair<double, double>> ours;
        for (const QByteArray& line : run.Out.split('\n').mid(1)) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            if (fields.size() == 2 && !fields[1].isEmpty())
                ours.emplace_back(fields[0].toDouble(), fields[1].toDouble() * fields[1].toDouble());
        }
        QString figures;
        const auto check = [&](double lowHz, double highHz, double leastCorrelation, double mostDifference) {
            const TAgreement agreement = Agreement(Bands(ours, lowHz, highHz), Bands(praat.Ltas, lowHz, highHz));
            figures += QStringLiteral("%1-%2 Hz: r %3, %4 dB; ")
                           .arg(lowHz)
                           .arg(highHz)
                           .arg(agreement.Correlation)
                           .arg(agreement.MeanDifference);
            QVERIFY(agreement.Bands >= int((highHz - lowHz) / BandHz) - 1);
            QVERIFY2(agreement.Correlation >= leastCorrelation, qPrintable(figures));
            QVERIFY2(agreement.MeanDifference <= mostDifference, qPrintable(figures));
        };
        check(100, 4000, 0.98, 1.5);
        if (highBand)
            check(4000, 7800, 0.95, 1e9);

        QFile file(measuresPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::map<QByteArray, QByteArray> measures;
        for (const QByteArray& line : file.readAll().split('\n').mid(1)) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            if (fields.size() == 2)
                measures[fields[0]] = fields[1];
        }
        const auto near = [&](const QByteArray& name, double most, bool relative) {
            const double value = measures[name].toDouble();
            const double peer = praat.Measures.at(name);
            const QString text = QStringLiteral("%1: %2 against Praat's %3")
                                     .arg(QString::fromLatin1(name))
                                     .arg(QString::fromLatin1(measures[name]))
                                     .arg(peer);
            QVERIFY2(!measures[name].isEmpty(), qPrintable(text));
            QVERIFY2(std::abs(value - peer) <= (relative ? most * peer : most), qPrintable(text));
        };
        // An 8 kHz recording has nothing above 4 kHz to measure.
        if (material == TMaterial::Telephone) {
            QCOMPARE(measures["alpha_ratio_db"], QByteArray());
            QCOMPARE(measures["hammarberg_index_db"], QByteArray());
        } else {
            near("alpha_ratio_db", 0.5, false);
            near("hammarberg_index_db", 1.5, false);
        }
        near("energy_ratio_2_4k_db", 0.5, false);
        near("ltas_slope_db", 0.5, false);
        if (median)
            near("f0_median_hz", 0.03, true);
        if (percentiles) {
            near("f0_p5_hz", 0.03, true);
            near("f0_p95_hz", 0.03, true);
        }
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestPeers)
#include "tst_peers.moc"
