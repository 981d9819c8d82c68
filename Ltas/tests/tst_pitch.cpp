#include "Ltas/tests/LtasProcess.h"
#include "Ltas/tests/PeerTools.h"
#include "Ltas/tests/SoundFixture.h"
#include "VoiceAnalysis/PitchAnalysis.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <vector>

// The command's pitch against Praat's To Pitch (ac) run as a phonetician
// runs it: a first look over 50 .. 1200 Hz, then again from 0.75 times its
// first quartile to 1.75 times its third. On speech of several espeak-ng
// and flite voices and languages (German words full of /h/, /s/, /ts/, /k/ among
// them), an 8 kHz telephone line, syllables whose pitch is known, and sung
// vowels from a bass's E2 to a soprano's C6 with vibrato, jitter and
// breath, one with a recorder's offset, one cut short: the median, 5th and
// 95th percentiles within 3 % of Praat's, the voiced fraction within 0.05,
// every sung note named as sung. And the contour's CSV, --pitch-range, and
// "no voice found" in noise and silence.
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double MostRelative = 0.03;         // of Praat's median and percentiles
constexpr double MostVoicedDifference = 0.05; // of the voiced fraction

const char* const PraatPitchScript = R"(form Pitch
    sentence In
    sentence Out
endform
sound = Read from file: in$
To Pitch: 0, 50, 1200
q1 = Get quantile: 0, 0, 0.25, "Hertz"
q3 = Get quantile: 0, 0, 0.75, "Hertz"
selectObject: sound
To Pitch: 0, 0.75 * q1, 1.75 * q3
median = Get quantile: 0, 0, 0.5, "Hertz"
low = Get quantile: 0, 0, 0.05, "Hertz"
high = Get quantile: 0, 0, 0.95, "Hertz"
voiced = Count voiced frames
frames = Get number of frames
text$ = "f0_median_hz " + fixed$(median, 4) + newline$
text$ = text$ + "f0_p5_hz " + fixed$(low, 4) + newline$
text$ = text$ + "f0_p95_hz " + fixed$(high, 4) + newline$
text$ = text$ + "voiced_fraction " + fixed$(voiced / frames, 4) + newline$
writeFile: out$, text$
)";

// How a recording is made.
enum class TMaterial {
    Speech,    // espeak-ng's arguments at its 22050 Hz
    Telephone, // the same through a 300 .. 3400 Hz band at 8000 Hz (sox)
    Flite,     // another synthesiser's voice (its arguments) at its 16000 Hz
    Sung,      // a sung /a/ at 44.1 kHz
    Syllables, // syllables of known pitch, 44.1 kHz
    Offset,    // the sung /a/ with a recorder's offset of 1 % of full scale; Praat gets it centred
    Cut,       // the sung /a/ cut short after 1.5 s in a sample; Praat gets what is there, whole
};

struct TSung
{
    double Hertz = 0;
    double VibratoCents = 0; // either way, 5.5 times a second
    double Jitter = 0;       // each period's relative deviation (standard)
    double Breath = 0.003;
};

// A sung vowel of 2 s.
std::vector<double> Sung(const TSung& note, int rate)
{
    std::mt19937 random(3);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<double> periods(std::size_t(3 * note.Hertz) + 1);
    for (double& period : periods)
        period = note.Jitter * gauss(random);
    const auto f0 = [note, periods](double t) {
        const double jitter = periods[std::min(periods.size() - 1, std::size_t(t * note.Hertz))];
        return note.Hertz * std::pow(2.0, note.VibratoCents / 1200 * std::sin(2 * Pi * 5.5 * t)) * (1 + jitter);
    };
    return Vowel(rate, 2.0, f0, SungA, note.Breath);
}

// Four syllables /sa/ of 0.3 s each: 0.1 s of hiss, then a vowel gliding
// between the pitches below; silence before and after.
constexpr double SyllableSeconds = 0.3, HissSeconds = 0.1, LeadSeconds = 0.2;
const double SyllablePitch[][2] = {{110, 150}, {150, 130}, {130, 180}, {170, 100}};

// The known pitch at `t`, 0 outside a vowel.
double SyllableTruth(double t)
{
    const double into = t - LeadSeconds;
    const int syllable = int(std::floor(into / SyllableSeconds));
    const double within = into - syllable * SyllableSeconds - HissSeconds;
    if (into < 0 || syllable > 3 || within < 0)
        return 0;
    const double share = within / (SyllableSeconds - HissSeconds);
    return SyllablePitch[syllable][0] + share * (SyllablePitch[syllable][1] - SyllablePitch[syllable][0]);
}

std::vector<double> Syllables(int rate)
{
    const double seconds = 2 * LeadSeconds + 4 * SyllableSeconds;
    std::vector<double> voice = Vowel(
        rate, seconds, [](double t) { return std::max(60.0, SyllableTruth(t)); }, VowelA);
    std::mt19937 random(9);
    std::normal_distribution<double> gauss(0.0, 600.0);
    double previous = 0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / rate;
        const bool hiss = t >= LeadSeconds && t < seconds - LeadSeconds && SyllableTruth(t) == 0;
        const double white = gauss(random);
        voice[i] = SyllableTruth(t) > 0 ? voice[i] : hiss ? white - previous : 0.0; // /s/: white noise tilted up
        previous = white;
    }
    return voice;
}

// Praat's To Harmonicity (cc) 0.01, 75, 0.1, 1.0: its mean over the frames
// it did not find silent.
const char* const PraatHarmonicityScript = R"(form Harmonicity
    sentence In
    sentence Out
endform
Read from file: in$
To Harmonicity (cc): 0.01, 75, 0.1, 1.0
mean = Get mean: 0, 0
writeFile: out$, "hnr_db " + fixed$(mean, 4) + newline$
)";

std::map<QByteArray, double> PraatPitch(const QString& sound, const QTemporaryDir& dir)
{
    std::map<QByteArray, double> measures;
    for (const QList<QByteArray>& fields : RunPraat(PraatPitchScript, sound, dir))
        if (fields.size() == 2)
            measures[fields[0]] = fields[1].toDouble();
    return measures;
}

// "name,value" rows of a CSV after its header.
std::map<QByteArray, QByteArray> CsvPairs(const QByteArray& csv)
{
    std::map<QByteArray, QByteArray> pairs;
    for (const QByteArray& line : csv.split('\n').mid(1)) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 2)
            pairs[fields[0]] = fields[1];
    }
    return pairs;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The note's name without its cents: "A5".
QString NoteOf(double hertz)
{
    const QString name = NoteName(hertz);
    return name.left(name.indexOf(QRegularExpression(QStringLiteral("[+-]"))));
}

} // namespace

Q_DECLARE_METATYPE(TMaterial)
Q_DECLARE_METATYPE(TSung)

class TestPitch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    void pitchFollowsPraat_data()
    {
        QTest::addColumn<TMaterial>("material");
        QTest::addColumn<QStringList>("voice"); // espeak-ng's arguments
        QTest::addColumn<TSung>("sung");
        QTest::addColumn<QString>("note"); // as sung; empty for speech
        const auto speech = [](const char* voice, const char* text) {
            return QStringList{QStringLiteral("-v"), QString::fromLatin1(voice), QString::fromUtf8(text)};
        };
        const auto row = [](const char* name, TMaterial material, const QStringList& voice) {
            QTest::newRow(name) << material << voice << TSung{} << QString();
        };
        row("English, a man's voice", TMaterial::Speech,
            speech("en", "The quick brown fox jumps over the lazy dog. A voice teacher listens to every vowel."));
        row("English, a woman's voice", TMaterial::Speech,
            speech("en+f3", "She sells sea shells by the sea shore, and the shells she sells are surely seashells."));
        row("German words with h, s, ts and k", TMaterial::Speech,
            speech("de", "Haus, Hund, Hose. Zeit, Katze, Sessel, Kuchen und Zucker. Die Sängerin übt im Haus."));
        row("German, a woman's voice", TMaterial::Speech,
            speech("de+f2", "Heute singt sie zehn Minuten lang Tonleitern, dann kommt das Lied."));
        row("Spanish", TMaterial::Speech, speech("es", "La profesora de canto escucha cada vocal con mucha atención."));
        row("French, a woman's voice", TMaterial::Speech,
            speech("fr+f4", "Chaque matin, la chanteuse travaille sa voix pendant une heure."));
        row("Polish", TMaterial::Speech, speech("pl", "Śpiewaczka ćwiczy codziennie gamy i samogłoski."));
        row("telephone speech, 8 kHz", TMaterial::Telephone,
            speech("en", "Please leave your message after the tone, and we will call you back."));
        const auto flite = [](const char* voice) {
            return QStringList{QStringLiteral("-voice"), QString::fromLatin1(voice), QStringLiteral("-t"),
                               QStringLiteral("The house is hot, and the cat sits on the kitchen table. She sells "
                                              "sea shells by the sea shore.")};
        };
        row("flite, a woman's voice (slt)", TMaterial::Flite, flite("slt"));
        row("flite, a man's voice (rms)", TMaterial::Flite, flite("rms"));
        row("flite, a Scottish man's voice (awb)", TMaterial::Flite, flite("awb"));
        row("syllables of known pitch", TMaterial::Syllables, {});
        const auto sung = [](const char* name, TSung note, const char* sungNote) {
            QTest::newRow(name) << TMaterial::Sung << QStringList() << note << QString::fromLatin1(sungNote);
        };
        sung("bass E2", {82.41, 30, 0.005, 0.003}, "E2");
        sung("bass A2, breathy", {110.0, 40, 0.005, 0.03}, "A2");
        sung("tenor G4 with vibrato", {392.0, 60, 0.003, 0.003}, "G4");
        sung("mezzo A4, jitter 1 %", {440.0, 40, 0.01, 0.003}, "A4");
        sung("soprano E5 with vibrato", {659.26, 60, 0.003, 0.003}, "E5");
        sung("soprano A5 with vibrato", {880.0, 50, 0.003, 0.003}, "A5");
        sung("soprano A5, breathy", {880.0, 30, 0.003, 0.03}, "A5");
        sung("soprano C6", {1046.5, 40, 0.003, 0.003}, "C6");
        QTest::newRow("tenor G4 with an offset")
            << TMaterial::Offset << QStringList() << TSung{392.0, 60, 0.003, 0.003} << QStringLiteral("G4");
        QTest::newRow("soprano E5 cut short")
            << TMaterial::Cut << QStringList() << TSung{659.26, 60, 0.003, 0.003} << QStringLiteral("E5");
    }
    void pitchFollowsPraat()
    {
        QFETCH(TMaterial, material);
        QFETCH(QStringList, voice);
        QFETCH(TSung, sung);
        QFETCH(QString, note);
        if (QStandardPaths::findExecutable(QStringLiteral("praat")).isEmpty())
            QSKIP("Praat is not installed (Debian package praat)");
        const QString sound = FDir.filePath(QStringLiteral("take.wav"));
        QFile::remove(sound);
        QString praatSound = sound; // what Praat is given: the same, unless it holds the voice alone
        if ((material == TMaterial::Speech || material == TMaterial::Telephone)
            && QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
            QSKIP("espeak-ng is not installed (Debian package espeak-ng)");
        switch (material) {
        case TMaterial::Speech:
            QVERIFY(Speak(sound, voice));
            break;
        case TMaterial::Telephone:
            if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
                QSKIP("sox is not installed (Debian package sox)");
            QVERIFY(SpeakOnTheTelephone(sound, voice, FDir.filePath(QStringLiteral("wide.wav"))));
            break;
        case TMaterial::Flite:
            if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
                QSKIP("flite is not installed (Debian package flite)");
            QVERIFY(Run(QStringLiteral("flite"), voice + QStringList{QStringLiteral("-o"), sound}));
            break;
        case TMaterial::Sung:
            WriteSamples(sound, 44100, Sung(sung, 44100));
            break;
        case TMaterial::Syllables:
            WriteSamples(sound, 44100, Syllables(44100));
            break;
        case TMaterial::Offset:
            praatSound = FDir.filePath(QStringLiteral("praat-take.wav"));
            WriteWithOffset(sound, praatSound, 44100, Sung(sung, 44100), 328); // 1 % of full scale
            break;
        case TMaterial::Cut:
            praatSound = FDir.filePath(QStringLiteral("praat-take.wav"));
            WriteCutShort(sound, praatSound, 44100, Sung(sung, 44100), std::size_t(1.5 * 44100));
            break;
        }
        const std::map<QByteArray, double> praat = PraatPitch(praatSound, FDir);
        QCOMPARE(praat.size(), std::size_t(4));

        const QString measuresPath = FDir.filePath(QStringLiteral("measures.csv"));
        QFile::remove(measuresPath);
        const TLtasRun run = RunLtasCommand({QStringLiteral("--measures"), measuresPath, sound}, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        std::map<QByteArray, QByteArray> ours = CsvPairs(ReadAll(measuresPath));
        QString figures;
        for (const char* name : {"f0_median_hz", "f0_p5_hz", "f0_p95_hz", "voiced_fraction"})
            figures += QStringLiteral("%1 %2 (Praat %3); ")
                           .arg(QLatin1String(name), QString::fromLatin1(ours[name]))
                           .arg(praat.at(name));
        for (const char* name : {"f0_median_hz", "f0_p5_hz", "f0_p95_hz"}) {
            QVERIFY2(!ours[name].isEmpty(), qPrintable(figures));
            QVERIFY2(std::abs(ours[name].toDouble() / praat.at(name) - 1) <= MostRelative, qPrintable(figures));
        }
        qInfo("%s", qPrintable(figures));
        QVERIFY2(std::abs(ours["voiced_fraction"].toDouble() - praat.at("voiced_fraction")) <= MostVoicedDifference,
                 qPrintable(figures));
        if (!note.isEmpty()) {
            QCOMPARE(NoteOf(ours["f0_median_hz"].toDouble()), note);
            QCOMPARE(NoteOf(praat.at("f0_median_hz")), note);
        }
    }

    // The cross-correlation with Praat's harmonicity settings gives its
    // harmonics-to-noise ratio: 10 log10 (r / (1 - r)) of each frame's
    // strength r, its mean over the frames not silent (-200 dB).
    void harmonicityFollowsPraat_data()
    {
        QTest::addColumn<double>("breath"); // the vowel's noise
        QTest::newRow("clear A4") << 0.003;
        QTest::newRow("breathy A4") << 0.03;
        QTest::newRow("very breathy A4") << 0.1;
    }
    void harmonicityFollowsPraat()
    {
        QFETCH(double, breath);
        if (QStandardPaths::findExecutable(QStringLiteral("praat")).isEmpty())
            QSKIP("Praat is not installed (Debian package praat)");
        constexpr int rate = 44100;
        const std::vector<double> samples = Sung({440.0, 40, 0.005, breath}, rate);
        const QString sound = FDir.filePath(QStringLiteral("breath.wav"));
        WriteSamples(sound, rate, samples);
        const QList<QList<QByteArray>> lines = RunPraat(PraatHarmonicityScript, sound, FDir);
        QVERIFY(!lines.isEmpty() && lines.front().size() == 2);
        const double praat = lines.front()[1].toDouble();
        // The file's own 16-bit samples, as Praat reads them.
        std::vector<double> read(samples.size());
        std::transform(samples.begin(), samples.end(), read.begin(), [](double x) { return std::round(x); });
        const TPitchContour contour = TPitchAnalysis::Of(read, rate, TPitchSettings::Harmonicity(0.01, 75, 0.1, 1.0));
        double sum = 0;
        int frames = 0;
        for (const float r : contour.Strength)
            if (r > 1e-15) {
                sum += 10 * std::log10(std::min(r, 1.0f - 1e-7f) / (1 - std::min(r, 1.0f - 1e-7f)));
                ++frames;
            }
        QVERIFY(frames > 100);
        const double ours = sum / frames;
        qInfo("HNR %.3f dB, Praat %.3f dB", ours, praat);
        QVERIFY2(std::abs(ours - praat) < 0.1, qPrintable(QStringLiteral("%1 dB, Praat %2 dB").arg(ours).arg(praat)));
    }

    // Each syllable's glide followed within 2 %, the hiss and the silence
    // unvoiced, the voiced share that of the vowels.
    void syllablesFollowTheirPitch()
    {
        const QString sound = FDir.filePath(QStringLiteral("syllables.wav"));
        WriteSamples(sound, 44100, Syllables(44100));
        const QString contourPath = FDir.filePath(QStringLiteral("contour.csv"));
        QFile::remove(contourPath);
        const TLtasRun run = RunLtasCommand({QStringLiteral("--pitch-csv"), contourPath, sound}, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QList<QByteArray> lines = ReadAll(contourPath).split('\n');
        QCOMPARE(lines.front(), QByteArray("time_s,f0_hz\r"));
        constexpr double Margin = 0.03; // s from a vowel's ends, where a window holds both sides
        int frames = 0, voiced = 0, truthVoiced = 0, checked = 0;
        for (const QByteArray& line : lines.mid(1)) {
            if (line.isEmpty())
                continue;
            QVERIFY2(line.endsWith('\r'), line.constData());
            const QList<QByteArray> fields = line.trimmed().split(',');
            QCOMPARE(fields.size(), 2);
            const double t = fields[0].toDouble(), hertz = fields[1].isEmpty() ? 0 : fields[1].toDouble();
            ++frames;
            voiced += hertz > 0;
            truthVoiced += SyllableTruth(t) > 0;
            const bool inside = SyllableTruth(t - Margin) > 0 && SyllableTruth(t + Margin) > 0;
            const bool outside = SyllableTruth(t - Margin) == 0 && SyllableTruth(t + Margin) == 0
                && SyllableTruth(t) == 0;
            const QString text = QStringLiteral("%1 s: %2 Hz, truth %3").arg(t).arg(hertz).arg(SyllableTruth(t));
            if (inside) {
                QVERIFY2(std::abs(hertz / SyllableTruth(t) - 1) < 0.02, qPrintable(text));
                ++checked;
            }
            if (outside)
                QVERIFY2(hertz == 0, qPrintable(text));
        }
        QVERIFY(checked > 50);
        QVERIFY2(std::abs(double(voiced - truthVoiced) / frames) <= MostVoicedDifference,
                 qPrintable(QStringLiteral("%1 voiced of %2, truth %3").arg(voiced).arg(frames).arg(truthVoiced)));
    }

    void noVoiceSaysSo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("room noise at -70 dBFS") << 0;
        QTest::newRow("dithered silence") << 1;
    }
    void noVoiceSaysSo()
    {
        QFETCH(int, kind);
        std::mt19937 random(4);
        std::normal_distribution<double> gauss(0.0, 32768 * std::pow(10.0, -70.0 / 20));
        std::uniform_int_distribution<int> dither(-1, 1);
        double rumble = 0;
        const QString sound = FDir.filePath(QStringLiteral("room.wav"));
        WriteSound(sound, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 3.0, [&](double t, int) {
            rumble = 0.998 * rumble + 0.06 * gauss(random);
            return kind == 0 ? 0.7 * gauss(random) + rumble + 0.1 * std::sin(2 * Pi * 50 * t) : double(dither(random));
        });
        const QString measuresPath = FDir.filePath(QStringLiteral("room-measures.csv"));
        const QString contourPath = FDir.filePath(QStringLiteral("room-contour.csv"));
        QFile::remove(measuresPath);
        QFile::remove(contourPath);
        const TLtasRun run = RunLtasCommand({QStringLiteral("--measures"), measuresPath, QStringLiteral("--pitch-csv"),
                                             contourPath, sound},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.ReportLines().contains(QStringLiteral("vorlena-ltas: no voice found in %1").arg(sound)),
                 run.Err.constData());
        std::map<QByteArray, QByteArray> measures = CsvPairs(ReadAll(measuresPath));
        for (const char* name : {"f0_median_hz", "f0_p5_hz", "f0_p95_hz", "f0_median_note"})
            QCOMPARE(measures[name], QByteArray());
        QCOMPARE(measures["voiced_fraction"], QByteArray("0.000"));
        const QList<QByteArray> rows = ReadAll(contourPath).split('\n').mid(1);
        QVERIFY(rows.size() > 50);
        for (const QByteArray& row : rows)
            QVERIFY2(row.isEmpty() || row.endsWith(",\r"), row.constData());
    }

    // A range given is the one used, and said; one that cannot be is refused.
    void pitchRangeAsGiven_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // in the report line or the refusal
        QTest::addColumn<QString>("note"); // of the median, for an A5 sung
        QTest::newRow("a soprano's range") << "500-1500" << 0 << "pitch looked for in 500-1500 Hz, given"
                                           << "A5";
        // Under the voice: its octave below is the best there is.
        QTest::newRow("a man's range, in decimals") << "75.5-600" << 0 << "pitch looked for in 75.5-600 Hz, given"
                                                    << "A4";
        QTest::newRow("upside down") << "600-75" << 2 << "--pitch-range needs LOW-HIGH in Hz"
                                     << "";
        QTest::newRow("below 20 Hz") << "10-600" << 2 << "--pitch-range needs LOW-HIGH in Hz"
                                     << "";
        QTest::newRow("above 8000 Hz") << "75-9000" << 2 << "--pitch-range needs LOW-HIGH in Hz"
                                       << "";
        QTest::newRow("one number") << "600" << 2 << "--pitch-range needs LOW-HIGH in Hz"
                                    << "";
        QTest::newRow("words") << "low-high" << 2 << "--pitch-range needs LOW-HIGH in Hz"
                               << "";
    }
    void pitchRangeAsGiven()
    {
        QFETCH(QString, range);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, note);
        const QString sound = FDir.filePath(QStringLiteral("a5.wav"));
        WriteSamples(sound, 44100, Sung({880.0, 30, 0.003, 0.003}, 44100));
        const TLtasRun run = RunLtasCommand({QStringLiteral("--pitch-range"), range, QStringLiteral("--measures"),
                                             QStringLiteral("-"), sound},
                                            FDir.path());
        QCOMPARE(run.ExitCode, exitCode);
        QVERIFY2(QString::fromUtf8(run.Err).contains(said), run.Err.constData());
        if (exitCode == 0)
            QCOMPARE(NoteOf(CsvPairs(run.Out)["f0_median_hz"].toDouble()), note);
    }

    // A pipe gives its sound once: the pitch comes from that one reading,
    // over every voice's range, and the report says why.
    void pipeReadOnce()
    {
        const QString sound = FDir.filePath(QStringLiteral("a4.wav"));
        WriteSamples(sound, 44100, Sung({440.0, 30, 0.003, 0.003}, 44100));
        const QString pipe = FDir.filePath(QStringLiteral("take.fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        // The shell opens the pipe, which waits for its reader, the command.
        QProcess writer;
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("cat \"$1\" > \"$2\""), QStringLiteral("sh"), sound, pipe});
        const TLtasRun run = RunLtasCommand({QStringLiteral("--measures"), QStringLiteral("-"), pipe}, FDir.path());
        if (!writer.waitForFinished())
            writer.kill();
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(
            run.ReportLines().contains(
                QStringLiteral(
                    "vorlena-ltas: %1: pitch looked for in 50-1200 Hz, in one reading: it is not a file that can be "
                    "read again for the voice's own range; give --pitch-range")
                    .arg(pipe)),
            run.Err.constData());
        QCOMPARE(NoteOf(CsvPairs(run.Out)["f0_median_hz"].toDouble()), QStringLiteral("A4"));
    }

    // The default range is said with the quartiles' range it found.
    void defaultRangeSaid()
    {
        const QString sound = FDir.filePath(QStringLiteral("e2.wav"));
        WriteSamples(sound, 44100, Sung({82.41, 0, 0.0, 0.003}, 44100));
        const TLtasRun run = RunLtasCommand({QStringLiteral("--pitch-csv"), QStringLiteral("-"), sound}, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        // 0.75 x 82.41 and 1.75 x 82.41 Hz.
        QVERIFY2(run.ReportLines().contains(
                     QStringLiteral("vorlena-ltas: %1: pitch looked for in 62-144 Hz, from the quartiles of a first "
                                    "look over 50-1200 Hz")
                         .arg(sound)),
                 run.Err.constData());
        const QList<QByteArray> rows = run.Out.split('\n');
        QCOMPARE(rows.front(), QByteArray("time_s,f0_hz\r"));
        // A frame every 0.75 / 61.8 Hz = 12.1 ms.
        const double step = rows[2].split(',')[0].toDouble() - rows[1].split(',')[0].toDouble();
        QVERIFY2(std::abs(step - 0.75 / (0.75 * 82.41)) < 1e-4, qPrintable(QString::number(step)));
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestPitch)
#include "tst_pitch.moc"
