#include "Ltas/RecordingAnalysis.h"
#include "Ltas/tests/LtasProcess.h"
#include "Ltas/tests/SoundFixture.h"
#include "Wykres/Wykres.h"
#include "app/tests/WindowFixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <numbers>

// The command's picture with --chart-average is the program's own chart: the
// main window's Wykres1, given the same averages as its live and template traces and
// redrawn at the same size, paints the same pixels, but for the legend in
// the plot area's top right quarter, whose text is in the traces' colours,
// and the template's trace, empty above the band its 44.1 kHz file keeps.
namespace {

// Whether `pixel` is text of `colour` on black: the colour times the text's
// cover of the pixel, more than half of it.
bool Tinted(QRgb pixel, QRgb colour)
{
    const double cover = double(qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))))
        / qMax(qRed(colour), qMax(qGreen(colour), qBlue(colour)));
    if (cover <= 0.5)
        return false;
    const auto near = [cover](int channel, int full) { return std::abs(channel - cover * full) <= 2; };
    return near(qRed(pixel), qRed(colour)) && near(qGreen(pixel), qGreen(colour)) && near(qBlue(pixel), qBlue(colour));
}

} // namespace

class TestChart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        WriteSound(FDir.filePath(QStringLiteral("me.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 2.0,
                   [](double t, int) { return Harmonics(196, t); });
        WriteSound(FDir.filePath(QStringLiteral("teacher.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 2.0,
                   [](double t, int) { return Harmonics(262, t) * 0.7; });
    }

    void pictureIsTheProgramsChart_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QSize>("size"); // invalid: the command's default
        QTest::newRow("recording and template, default size") << true << false << QSize();
        QTest::newRow("recording alone, 0-8000 Hz") << false << true << QSize();
        QTest::newRow("both, 0-8000 Hz, 900x300") << true << true << QSize(900, 300);
    }
    void pictureIsTheProgramsChart()
    {
        QFETCH(bool, withTemplate);
        QFETCH(bool, wide);
        QFETCH(QSize, size);
        QStringList arguments{QStringLiteral("--chart-average"), QStringLiteral("--gate=0"), QStringLiteral("--png"),
                              QStringLiteral("chart.png")};
        if (wide)
            arguments << QStringLiteral("--8000");
        if (size.isValid())
            arguments << QStringLiteral("--size") << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        arguments << QStringLiteral("me.wav");
        if (withTemplate)
            arguments << QStringLiteral("teacher.wav");
        const TLtasRun run = RunLtasCommand(arguments, FDir.path());
        QCOMPARE(run.ExitCode, 0);
        const QImage picture(FDir.filePath(QStringLiteral("chart.png")));

        TWindowFixture fixture;
        TWykres& chart = *fixture.Main->Wykres1;
        QCOMPARE(chart.size(), QSize(693, 126)); // the command's default is this size
        if (wide)
            fixture.Main->N8000Hz1Click();
        const int points = chart.NumPoints();
        QCOMPARE(points, wide ? 512 : 256);
        chart.Wykr1Y = WholeFileAverage(FDir.filePath(QStringLiteral("me.wav")), points, TAverageMethod::Chart);
        if (withTemplate) {
            chart.Wykr2Y = WholeFileAverage(FDir.filePath(QStringLiteral("teacher.wav")), points,
                                            TAverageMethod::Chart);
            // Nothing above what the conversion from 44.1 kHz keeps.
            for (std::size_t i = BandPointsOf(44100); i < chart.Wykr2Y.size(); ++i)
                chart.Wykr2Y[i] = 0;
        } else
            chart.SetWykr2Visible(false);
        chart.FixedY = false;
        if (size.isValid())
            chart.resize(size);
        chart.DiscardPicture();
        chart.Redraw();
        const QImage expected = chart.Picture().convertToFormat(QImage::Format_RGB32);

        QCOMPARE(picture.size(), expected.size());
        const QRect legendQuarter(chart.LeftMargin + chart.PlotWidth / 2, 0, chart.width(),
                                  chart.TopMargin + chart.PlotHeight / 2);
        const QImage drawn = picture.convertToFormat(QImage::Format_RGB32);
        bool legendYellow = false;
        bool legendSilver = false;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                if (!legendQuarter.contains(x, y)) {
                    QCOMPARE(drawn.pixel(x, y), expected.pixel(x, y));
                } else if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                    legendYellow = legendYellow || Tinted(drawn.pixel(x, y), qRgb(255, 255, 0));
                    legendSilver = legendSilver || Tinted(drawn.pixel(x, y), qRgb(192, 192, 192));
                }
            }
        QVERIFY(legendYellow);
        QCOMPARE(legendSilver, withTemplate);
        // Not a blank picture: the live trace's yellow is in it.
        bool yellow = false;
        for (int y = 0; y < expected.height() && !yellow; ++y)
            for (int x = 0; x < expected.width() && !yellow; ++x)
                yellow = expected.pixel(x, y) == qRgb(255, 255, 0);
        QVERIFY(yellow);
    }

private:
    QTemporaryDir FDir;
};

VORLENA_WINDOW_TEST_MAIN(TestChart)
#include "tst_chart.moc"
