#include "Ltas/tests/LtasProcess.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

// The command's average against a peer nobody here wrote: Praat's LTAS
// (To Ltas, 15.625 Hz bands, the power spectrum of the whole sound) of
// recordings spoken by espeak-ng. Over 100 .. 4000 Hz the two curves in
// decibels correlate at 0.98 or better with the default average power, and
// better than with the amplitude mean.
namespace {

constexpr double LowHz = 100, HighHz = 4000; // compared band
constexpr double LeastCorrelation = 0.98;

// Praat writes "frequency decibels" per band, at the band's centre.
const char* const PraatScript = R"(form Ltas
    sentence In
    sentence Out
endform
Read from file: in$
To Ltas: 15.625
bins = Get number of bins
text$ = ""
for bin to bins
    hertz = Get frequency from bin number: bin
    decibels = Get value in bin: bin
    text$ = text$ + fixed$(hertz, 4) + " " + fixed$(decibels, 6) + newline$
endfor
writeFile: out$, text$
)";

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Praat's band values in dB, by band centre.
std::map<double, double> PraatLtas(const QString& sound, const QTemporaryDir& dir)
{
    const QString script = dir.filePath(QStringLiteral("ltas.praat"));
    const QString out = dir.filePath(QStringLiteral("ltas.txt"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(PraatScript) < 0)
        return {};
    file.close();
    std::map<double, double> bands;
    if (!Run(QStringLiteral("praat"), {QStringLiteral("--run"), script, sound, out}))
        return bands;
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly))
        return bands;
    for (const QByteArray& line : result.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2)
            bands[fields[0].toDouble()] = fields[1].toDouble();
    }
    return bands;
}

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
    const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); };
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

} // namespace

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

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestPeers)
#include "tst_peers.moc"
