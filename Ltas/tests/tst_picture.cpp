#include "Ltas/PitchLayout.h"
#include "Ltas/RecordingAnalysis.h"
#include "Ltas/SpectrumPicture.h"
#include "Ltas/tests/LtasProcess.h"
#include "Ltas/tests/SoundFixture.h"
#include "VoiceAnalysis/PitchContour.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <numbers>

// The picture in decibels as the user gets it from the command, read by its
// pixels through the same mapping that draws it: a line at every 10 dB where
// the scale says, both traces' peaks at their own levels on the one scale,
// nothing of a trace above its recording's band, and text that grows with
// the picture.
namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

double Tone(double hertz, double amplitude, double t)
{
    return amplitude * std::sin(2 * std::numbers::pi * hertz * t);
}

bool IsColour(QRgb pixel, const QColor& colour)
{
    return pixel == colour.rgb();
}

// Mostly the trace's colour (antialiased edges count when near it).
bool IsTrace(QRgb pixel, const QColor& colour)
{
    const auto near = [](int a, int b) { return std::abs(a - b) <= 40; };
    return near(qRed(pixel), colour.red()) && near(qGreen(pixel), colour.green()) && near(qBlue(pixel), colour.blue());
}

// The highest row of column x within the plot in the trace's colour; -1 when none.
int TopOfTrace(const QImage& picture, const QRectF& plot, int x, const QColor& colour)
{
    for (int y = int(plot.top()) - 2; y <= int(plot.bottom()) + 2; ++y)
        if (IsTrace(picture.pixel(x, y), colour))
            return y;
    return -1;
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // A tone on a point (1000 Hz) and one 20 dB quieter (500 Hz).
        WriteSound(FDir.filePath(QStringLiteral("loud.wav")), Wav16, 16000, 1, 2.0,
                   [](double t, int) { return Tone(1000, 8000, t); });
        WriteSound(FDir.filePath(QStringLiteral("quiet.wav")), Wav16, 16000, 1, 2.0,
                   [](double t, int) { return Tone(500, 800, t); });
        WriteSound(FDir.filePath(QStringLiteral("phone.wav")), Wav16, 8000, 1, 2.0,
                   [](double t, int) { return Harmonics(200, t, 19, 4000); });
        WriteSound(FDir.filePath(QStringLiteral("wide.wav")), Wav16, 16000, 1, 2.0,
                   [](double t, int) { return Harmonics(200, t, 39, 4000); });
    }

    void levelsOnOneDecibelScale_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QSize>("size"); // invalid: the default
        QTest::newRow("0-4000 Hz, default size") << false << QSize();
        QTest::newRow("0-8000 Hz, 900x300") << true << QSize(900, 300);
        QTest::newRow("0-4000 Hz, 1600x1000") << false << QSize(1600, 1000);
    }
    void levelsOnOneDecibelScale()
    {
        QFETCH(bool, wide);
        QFETCH(QSize, size);
        QStringList arguments{QStringLiteral("--gate=0"), QStringLiteral("--png"), QStringLiteral("db.png")};
        if (wide)
            arguments << QStringLiteral("--8000");
        if (size.isValid())
            arguments << QStringLiteral("--size=%1x%2").arg(size.width()).arg(size.height());
        arguments << QStringLiteral("loud.wav") << QStringLiteral("quiet.wav");
        const TLtasRun run = RunLtasCommand(arguments, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QImage picture = QImage(FDir.filePath(QStringLiteral("db.png"))).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), size.isValid() ? size : QSize(1200, 600));
        const TSpectrumLayout layout(QSizeF(picture.size()), 2, wide ? 8000 : 4000);
        const QRectF plot = layout.Plot();

        // A grid line at each level: most of its row grid-coloured (where no
        // trace crosses it), and the rows between lines not.
        const std::vector<double> levels = TSpectrumLayout::LevelLines();
        QCOMPARE(levels.size(), std::size_t(7));
        QCOMPARE(levels.back(), -60.0);
        const auto gridShare = [&](int y) {
            int grid = 0, all = 0;
            for (int x = int(plot.left()) + 2; x < int(plot.right()) - 1; ++x, ++all)
                grid += IsColour(picture.pixel(x, y), TSpectrumPicture::Grid);
            return double(grid) / all;
        };
        for (double level : levels) {
            const int y = int(std::round(layout.Y(level)));
            QVERIFY2(gridShare(y) > 0.6, qPrintable(QStringLiteral("no line at %1 dB, row %2").arg(level).arg(y)));
            if (level > levels.back())
                QVERIFY(gridShare(int(std::round(layout.Y(level - TSpectrumLayout::LineStepDb / 2)))) < 0.1);
        }

        // The loud tone's peak at 0 dB, the quiet one's at -20 dB, within
        // 1 dB: both traces on the one scale.
        const double pixelsPerDb = plot.height() / TSpectrumLayout::RangeDb;
        const int loudTop = TopOfTrace(picture, plot, int(std::round(layout.X(1000))),
                                       TSpectrumPicture::TraceColours[0]);
        const int quietTop = TopOfTrace(picture, plot, int(std::round(layout.X(500))),
                                        TSpectrumPicture::TraceColours[1]);
        QVERIFY(loudTop >= 0 && quietTop >= 0);
        QVERIFY2(std::abs(layout.DecibelsAt(loudTop)) <= 1 + 2 / pixelsPerDb, qPrintable(QString::number(loudTop)));
        QVERIFY2(std::abs(layout.DecibelsAt(quietTop) + 20) <= 1 + 2 / pixelsPerDb,
                 qPrintable(QString::number(layout.DecibelsAt(quietTop))));
    }

    // An 8 kHz file's trace ends where its band ends (3906 Hz): no pixel of
    // its colour to the right of it, while the 16 kHz template's goes on.
    void nothingAboveTheBand()
    {
        const TLtasRun run = RunLtasCommand({QStringLiteral("--gate=0"), QStringLiteral("--8000"),
                                             QStringLiteral("--png"), QStringLiteral("band.png"),
                                             QStringLiteral("phone.wav"), QStringLiteral("wide.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QImage picture = QImage(FDir.filePath(QStringLiteral("band.png"))).convertToFormat(QImage::Format_RGB32);
        const TSpectrumLayout layout(QSizeF(picture.size()), 2, 8000);
        const QRectF plot = layout.Plot();
        const double bandEnd = layout.X(TopHz(BandPointsOf(8000)));
        const double pen = 2 + layout.TextPixels() * 0.2; // the trace's half width and its antialiasing
        const auto count = [&](double fromX, double toX, const QColor& colour) {
            int found = 0;
            for (int x = int(std::ceil(fromX)); x <= int(toX); ++x)
                for (int y = int(plot.top()); y <= int(plot.bottom()); ++y)
                    found += IsTrace(picture.pixel(x, y), colour);
            return found;
        };
        QVERIFY(count(layout.X(3500), bandEnd, TSpectrumPicture::TraceColours[0]) > 0);
        QCOMPARE(count(bandEnd + pen, plot.right(), TSpectrumPicture::TraceColours[0]), 0);
        QVERIFY(count(bandEnd + pen, plot.right(), TSpectrumPicture::TraceColours[1]) > 0);
    }

    // The level labels' height follows the picture's: the "0 dB" label's ink
    // left of the plot, from one size to the next.
    void textGrowsWithTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("600x300") << QSize(600, 300);
        QTest::newRow("1200x400") << QSize(1200, 400);
        QTest::newRow("1200x600") << QSize(1200, 600);
        QTest::newRow("2400x1200") << QSize(2400, 1200);
    }
    void textGrowsWithTheSize()
    {
        QFETCH(QSize, size);
        const TLtasRun run = RunLtasCommand({QStringLiteral("--gate=0"), QStringLiteral("--png"),
                                             QStringLiteral("text.png"),
                                             QStringLiteral("--size=%1x%2").arg(size.width()).arg(size.height()),
                                             QStringLiteral("loud.wav")},
                                            FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QImage picture = QImage(FDir.filePath(QStringLiteral("text.png"))).convertToFormat(QImage::Format_RGB32);
        const TSpectrumLayout layout(QSizeF(picture.size()), 1, 4000);
        const double text = layout.TextPixels();
        const int middle = int(std::round(layout.Y(0)));
        int top = picture.height(), bottom = -1;
        for (int y = std::max(0, int(middle - text)); y <= int(middle + text); ++y)
            for (int x = 0; x < int(layout.Plot().left()) - 2; ++x)
                if (qGray(picture.pixel(x, y)) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const int ink = bottom - top + 1;
        // Digits stand about three quarters of the font's pixel size.
        QVERIFY2(ink >= 0.6 * text && ink <= 0.9 * text,
                 qPrintable(QStringLiteral("label %1 pixels high, text %2").arg(ink).arg(text)));
        QVERIFY(text >= TSpectrumLayout::TextPixelsFor(QSizeF(693, 126)));
        if (size.height() >= 600)
            QVERIFY(text >= size.height() / 40.0);
    }

    // The pitch's note scale: C2 to C6, widened by octaves to hold the voice,
    // an octave the same height anywhere, and each C named.
    void noteScale_data()
    {
        QTest::addColumn<double>("hertz");
        QTest::addColumn<int>("lowNote");
        QTest::addColumn<int>("highNote");
        QTest::newRow("a tenor's A3") << 220.0 << 36 << 84;
        QTest::newRow("a soprano's E6") << 1319.0 << 36 << 96;
        QTest::newRow("a bass's A1") << 55.0 << 24 << 84;
    }
    void noteScale()
    {
        QFETCH(double, hertz);
        QFETCH(int, lowNote);
        QFETCH(int, highNote);
        TPitchContour contour;
        contour.StepSeconds = 0.01;
        contour.Hertz = {0, hertz, hertz, 0};
        const auto notes = TPitchLayout::NoteRangeFor({&contour});
        QCOMPARE(notes.first, lowNote);
        QCOMPARE(notes.second, highNote);
        const TPitchLayout layout(QRectF(10, 20, 300, 480), notes.first, notes.second, 0, 1);
        QCOMPARE(layout.Y(TPitchLayout::HertzOfNote(notes.first)), 500.0);
        QCOMPARE(layout.Y(TPitchLayout::HertzOfNote(notes.second)), 20.0);
        QVERIFY(std::abs(layout.Y(220) - layout.Y(440) - (layout.Y(440) - layout.Y(880))) < 1e-9);
        QVERIFY(std::abs(layout.HertzAt(layout.Y(hertz)) - hertz) < 1e-6);
        QStringList octaves;
        for (const TPitchLayout::TMark& mark : layout.Marks())
            if (mark.Octave)
                octaves << mark.Name;
        QVERIFY(octaves.contains(QStringLiteral("C2")) && octaves.contains(QStringLiteral("C6")));
        QCOMPARE(octaves.size(), (notes.second - notes.first) / 12 + 1);
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"
