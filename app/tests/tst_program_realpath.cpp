// The built program as a user meets it: a real window on a private X server,
// a private PulseAudio or PipeWire as its sound system, driven by pointer clicks and
// keystrokes (xdotool) and judged by screenshots and its exit code.
#include "app/tests/ProgramDriver.h"

#include "base/Nearest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QThread>
#include <QtTest>

#include <optional>
#include <signal.h>

namespace {

const QString Program = QStringLiteral(VORLENA_PROGRAM);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb Silver = qRgb(192, 192, 192);

// Frame of one drawn control's plot area in a screenshot.
struct TPlot
{
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Both views have their plot's left edge 10 pixels right of the window's
// left edge (5 to the control, 5 of margin). Their frames show as rows with
// many gray pixels from there on: the waveform view's top and bottom edges,
// then the chart's top edge. The chart's traces rest on its bottom edge and
// hide it, so that edge is the lowest row full of frame or trace colours.
std::optional<std::pair<TPlot, TPlot>> FindPlots(const QImage& shot)
{
    const int left = ProgramWindowLeft + 10;
    std::vector<std::pair<int, int>> grayRows; // y, last gray x
    int lowestFullRow = -1;
    for (int y = 0; y < shot.height(); ++y) {
        int gray = 0, traces = 0, last = -1;
        for (int x = left; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (pixel == Gray) {
                ++gray;
                last = x;
            }
            traces += pixel == Yellow || pixel == Silver;
        }
        if (gray > 300)
            grayRows.push_back({y, last});
        if (gray + traces > 300)
            lowestFullRow = y;
    }
    if (grayRows.size() < 3 || lowestFullRow <= grayRows[2].first)
        return std::nullopt;
    return std::make_pair(TPlot{left, grayRows[0].second, grayRows[0].first, grayRows[1].first},
                          TPlot{left, grayRows[2].second, grayRows[2].first, lowestFullRow});
}

// The column and row of the live trace's highest point.
QPoint Peak(const QImage& shot, const TPlot& chart)
{
    const QList<QPoint> yellow = PixelsOf(shot, Yellow,
                                          QRect(QPoint(chart.Left, 0), QPoint(chart.Right, chart.Bottom)));
    QPoint peak(-1, shot.height());
    for (const QPoint& p : yellow)
        if (p.y() < peak.y())
            peak = p;
    return peak;
}

// The column where the chart draws point `index` of 256.
int ColumnOfPoint(const TPlot& chart, int index)
{
    return chart.Left + Nearest(static_cast<long double>(index) / 255 * (chart.Right - chart.Left));
}

// Width of the dark text in the status bar, the band below the chart that
// is light at the window's left edge.
int StatusTextWidth(const QImage& shot, const TPlot& chart)
{
    int left = shot.width(), right = -1;
    for (int y = chart.Bottom + 20; y < shot.height(); ++y) {
        if (qGray(shot.pixel(ProgramWindowLeft + 1, y)) < 150)
            continue; // not the status bar
        for (int x = ProgramWindowLeft; x < ProgramWindowLeft + 600; ++x)
            if (qGray(shot.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    return right - left + 1;
}

int TextWidth(const QString& text)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return QFontMetrics(font).boundingRect(text).width();
}

// The amplitude of a tone that grows from 500 to 20000 over its length, so
// the waveform's height tells where it is.
double Rising(double progress)
{
    return 500 + 19500 * progress;
}

// Vertical extent of the waveform's polyline; 0 when there is none.
int WaveHeight(const QImage& shot, TPlot wave)
{
    return WaveRows(shot, QRect(QPoint(wave.Left + 1, wave.Top + 1), QPoint(wave.Right - 1, wave.Bottom - 1)));
}

// Waits until the live trace peaks at chart point `index` (1000 Hz is 64);
// false at the time-out.
bool WaitForPeakAt(TestXvfb& x, int index, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        const QImage shot = x.Screenshot();
        const auto plots = FindPlots(shot);
        if (plots && std::abs(Peak(shot, plots->second).x() - ColumnOfPoint(plots->second, index)) <= 1)
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

void AddServerRows()
{
    QTest::addColumn<TestSoundServer::Kind>("kind");
    QTest::newRow("PulseAudio") << TestSoundServer::Kind::PulseAudio;
    QTest::newRow("PipeWire") << TestSoundServer::Kind::PipeWire;
}

constexpr int ResumeMs = 2000; // ms: a new input is on the chart within this

} // namespace

Q_DECLARE_METATYPE(TestSoundServer::Kind)

class TestProgramRealPath : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void liveSineIsDrawnAt1000HzAndExitEndsTheProgram();
    void withoutASoundServerItDrawsAndEndsOnSigterm();
    void playedFileScrollsAndComesBackThroughTheInput();
    void stalledServerHoldsUpNeitherWindowNorTone_data();
    void stalledServerHoldsUpNeitherWindowNorTone();
    void switchedDefaultInputShowsWithinTwoSeconds_data();
    void switchedDefaultInputShowsWithinTwoSeconds();

private:
    TestScreenshotFolder FShots;
};

void TestProgramRealPath::cleanup()
{
    if (QTest::currentTestFailed())
        FShots.Keep();
}

void TestProgramRealPath::liveSineIsDrawnAt1000HzAndExitEndsTheProgram()
{
    // Silence while the noise is measured, then the tone.
    constexpr qint64 silentSamples = 2 * 16000;
    const TSampleFunction sine = TestPipeWriter::Sine(1000, 10000);
    TProgramSession session(Program,
                            {.Microphone = [sine](qint64 n) { return n < silentSamples ? qint16(0) : sine(n); },
                             .RecordingTimeoutMs = 5000});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TProgram& program = session.Program();
    TestPipeWriter& microphone = session.Microphone();
    QTRY_VERIFY_WITH_TIMEOUT(microphone.SamplesWritten() > silentSamples + 16000, 10000);

    const QImage shot = session.X().Screenshot(FShots.FilePath(QStringLiteral("live.png")));
    QVERIFY(!shot.isNull());
    const auto plots = FindPlots(shot);
    QVERIFY2(plots, "no waveform view and chart frames on the screen");
    const TPlot chart = plots->second;
    const QPoint peak = Peak(shot, chart);
    // Autoscaled (the silent calibration gave threshold 0): the peak touches
    // the plot's top edge, at the column of bin 64.
    QVERIFY2(std::abs(peak.x() - ColumnOfPoint(chart, 64)) <= 1,
             qPrintable(QStringLiteral("peak at %1, 1000 Hz at %2").arg(peak.x()).arg(ColumnOfPoint(chart, 64))));
    QVERIFY2(std::abs(peak.y() - chart.Top) <= 1, qPrintable(QString::number(peak.y())));
    const int expectedWidth = TextWidth(QStringLiteral("Auto Detect of Noise Level = 0"));
    QVERIFY2(std::abs(StatusTextWidth(shot, chart) - expectedWidth) <= 3,
             qPrintable(QStringLiteral("%1 vs %2").arg(StatusTextWidth(shot, chart)).arg(expectedWidth)));

    // A click on "Exit" (the button with the red disc) ends the program.
    const QPoint exit = Centre(PixelsOf(shot, Red, QRect(ProgramWindowLeft + 700, 0, 100, shot.height())));
    QVERIFY(!exit.isNull());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(session.Driver().Click(exit));
    QVERIFY(program.WaitForFinished(2000));
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(program.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.Process().exitCode(), 0);
    microphone.Stop();
}

void TestProgramRealPath::withoutASoundServerItDrawsAndEndsOnSigterm()
{
    TProgramSession session(Program, {.Sound = TSound::NoServer});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TProgram& program = session.Program();

    // After the calibration the chart shows the silent live trace.
    std::optional<std::pair<TPlot, TPlot>> plots;
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = session.X().Screenshot(), plots = FindPlots(shot),
                              plots
                                  && !PixelsOf(shot, Yellow,
                                               QRect(QPoint(plots->second.Left, plots->second.Top),
                                                     QPoint(plots->second.Right, plots->second.Bottom)))
                                          .isEmpty()),
                             10000);
    QVERIFY(program.IsRunning());

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.Pid()), SIGTERM);
    QVERIFY(program.WaitForFinished(2000));
    QCOMPARE(program.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.Process().exitCode(), 0);
}

void TestProgramRealPath::playedFileScrollsAndComesBackThroughTheInput()
{
    TProgramSession session(Program, {.Sound = TSound::Loopback, .RecordingTimeoutMs = 5000});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TestXvfb& x = session.X();
    TProgram& program = session.Program();
    TDriver& driver = session.Driver();
    const QString toneName = QStringLiteral("rising-1000Hz.wav");
    QVERIFY(WriteMonoTone(program.FilePath(toneName), 6, Rising));
    QThread::msleep(1500); // the calibration, in the silence of the null sink

    // "Open Wave..." by the keyboard: the first item of the File menu, then
    // the file's name typed into the dialog, which opens in the program's
    // working folder. The dialog gets a moment to take the keyboard focus.
    QImage shot = x.Screenshot();
    const QPoint exit = Centre(PixelsOf(shot, Red, QRect(ProgramWindowLeft + 700, 0, 100, shot.height())));
    QVERIFY(!exit.isNull());
    QVERIFY(driver.Click(QPoint(ProgramWindowLeft + 2, exit.y()))); // the window takes the focus
    QVERIFY(driver.Key(QStringLiteral("alt+f Return")));
    QTRY_VERIFY_WITH_TIMEOUT(driver.XdoTool(
                                 {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Open")}),
                             5000);
    QThread::msleep(500);
    QVERIFY(driver.Type(toneName, 20));
    QVERIFY(driver.Key(QStringLiteral("Return")));

    std::optional<std::pair<TPlot, TPlot>> plots;
    QTRY_VERIFY_WITH_TIMEOUT((shot = x.Screenshot(FShots.FilePath(QStringLiteral("opened.png"))),
                              plots = FindPlots(shot), plots && WaveHeight(shot, plots->first) > 1),
                             5000);
    const int heightAtStart = WaveHeight(shot, plots->first);

    // "Play": the button above "Stop", 60 pixels above "Exit".
    QVERIFY(driver.Click(exit - QPoint(0, 60)));
    QThread::msleep(3000);
    shot = x.Screenshot(FShots.FilePath(QStringLiteral("playback.png")));
    plots = FindPlots(shot);
    QVERIFY(plots);
    const int heightWhilePlaying = WaveHeight(shot, plots->first);
    QVERIFY2(heightWhilePlaying > heightAtStart + 20,
             qPrintable(QStringLiteral("%1 -> %2").arg(heightAtStart).arg(heightWhilePlaying)));
    const TPlot chart = plots->second;
    const QPoint peak = Peak(shot, chart);
    QVERIFY2(std::abs(peak.x() - ColumnOfPoint(chart, 64)) <= 1,
             qPrintable(QStringLiteral("peak at %1, 1000 Hz at %2").arg(peak.x()).arg(ColumnOfPoint(chart, 64))));

    ::kill(pid_t(program.Pid()), SIGTERM);
    QVERIFY(program.WaitForFinished(2000));
    QCOMPARE(program.Process().exitCode(), 0);
}

// The sound server stopped (SIGSTOP) as the program starts: the window is up
// within 2 s all the same, and once the server goes on the live tone shows.
void TestProgramRealPath::stalledServerHoldsUpNeitherWindowNorTone_data()
{
    AddServerRows();
}

void TestProgramRealPath::stalledServerHoldsUpNeitherWindowNorTone()
{
    QFETCH(TestSoundServer::Kind, kind);
    TProgramSession session(Program,
                            {.Microphone = TestPipeWriter::Sine(1000, 10000),
                             .Server = kind,
                             .StallServerAtStart = true});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    qInfo("window up %lld ms after start", session.WindowShownAfterMs());
    QVERIFY2(session.WindowShownAfterMs() <= 2000, qPrintable(QString::number(session.WindowShownAfterMs())));
    QVERIFY2(session.ResumeServer(), qPrintable(session.ErrorString()));
    QVERIFY(WaitForPeakAt(session.X(), 64, 10000));
    session.VerifyEndsOnExit(10000);
}

// A second microphone made the default while the program runs: its tone
// (2000 Hz, chart point 128) replaces the first one's (1000 Hz) within 2 s.
void TestProgramRealPath::switchedDefaultInputShowsWithinTwoSeconds_data()
{
    AddServerRows();
}

void TestProgramRealPath::switchedDefaultInputShowsWithinTwoSeconds()
{
    QFETCH(TestSoundServer::Kind, kind);
    TProgramSession session(Program, {.Microphone = TestPipeWriter::Sine(1000, 10000), .Server = kind});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    QVERIFY(WaitForPeakAt(session.X(), 64, 10000));
    TestSoundServer& audio = session.Audio();
    const QString headsetFifo = audio.AddPipeMicrophone(QStringLiteral("headset"));
    QVERIFY(!headsetFifo.isEmpty());
    TestPipeWriter headset(headsetFifo, TestPipeWriter::Sine(2000, 10000));
    QVERIFY(headset.Start());
    QThread::msleep(500);
    QVERIFY(WaitForPeakAt(session.X(), 64, 1000)); // still the default's tone

    QElapsedTimer switched;
    switched.start();
    QVERIFY(audio.SetDefaultSource(QStringLiteral("headset")));
    QVERIFY2(WaitForPeakAt(session.X(), 128, 5000), "the new default's tone does not show");
    qInfo("new default's tone on the chart %lld ms after the switch", switched.elapsed());
    QVERIFY2(switched.elapsed() <= ResumeMs, qPrintable(QString::number(switched.elapsed())));
    session.VerifyEndsOnExit(10000);
}

QTEST_MAIN(TestProgramRealPath)
#include "tst_program_realpath.moc"
