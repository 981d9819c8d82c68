// The live chart in the running window, tick by tick through a session: live
// blocks that change and repeat, silence, F5, "Hit", "8000 Hz", the popup
// items, pointer presses with their read-out, a selection and resizes. After
// every tick the chart's pixels in the window's backing store (what goes to
// the screen) must equal the picture of a chart that never drew before, given
// the same inputs, and the ranges, margins and read-outs the pointer uses
// must be that chart's too. The chart skips a redraw that would draw the
// same picture again, so a skip it should not have made shows here.
#include "WindowFixture.h"

#include "LineIn/LineIn.h"
#include "Wykres/Wykres.h"
#include "app/StatusBar.h"
#include "base/Nearest.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int SampleRate = 16000;
constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr int TicksToCalibrate = 23; // the noise measurement and the tick that ends it

enum class TStep { Block, PointerPress, Hit, Range8000Hz, AdaptNoiseLevel, MenuItem, SelectionMode, Drag, Resize };

// Fills the published block with one sine (frequency in Hz, amplitude).
void Feed(double frequency, double amplitude)
{
    TLiveBlock::TSamples samples;
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = qint16(Nearest(amplitude * std::sin(2 * Pi * frequency * n / SampleRate)));
    LiveBlock.Publish(samples);
}

// Lets the window finish drawing into its backing store.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The chart's pixels in the window's backing store.
QImage Shown(QWidget& window, QWidget& chart)
{
    const QPoint at = chart.mapTo(&window, QPoint(0, 0));
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), chart.width(), chart.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Everything a redraw draws from, but the ranges: both traces are always
// visible with all their points here, so their ranges come from the points.
void CopyInputs(const TWykres& from, TWykres& to)
{
    to.resize(from.size());
    to.SetWykr1Visible(from.Wykr1Visible());
    to.SetWykr2Visible(from.Wykr2Visible());
    to.SetIntegerX(from.IntegerX());
    to.SetSymetrycznyX(from.SymetrycznyX());
    to.SetSymetrycznyY(from.SymetrycznyY());
    to.SetNumPoints(from.NumPoints());
    to.Wykr1X = from.Wykr1X;
    to.Wykr1Y = from.Wykr1Y;
    to.Wykr2X = from.Wykr2X;
    to.Wykr2Y = from.Wykr2Y;
    static_cast<TChartSettings&>(to) = from;
}

// The ranges with every digit, so that equal texts are equal values.
QString Ranges(const TWykres& c)
{
    QStringList values;
    for (double value :
         {c.Wykr1MinX, c.Wykr1MaxX, c.Wykr1MinY, c.Wykr1MaxY, c.Wykr2MinX, c.Wykr2MaxX, c.Wykr2MinY, c.Wykr2MaxY})
        values << QString::number(value, 'g', 17);
    return values.join(QLatin1Char(' '));
}

QString Margins(const TWykres& c)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(c.LeftMargin)
        .arg(c.BottomMargin)
        .arg(c.RightMargin)
        .arg(c.TopMargin)
        .arg(c.PlotWidth)
        .arg(c.PlotHeight);
}

// Points where the pointer's read-out is compared: plot area and margins.
const QPoint ReadOutPoints[] = {{3, 3}, {60, 40}, {350, 70}, {640, 110}};

} // namespace

Q_DECLARE_METATYPE(TStep)

class LiveChartTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shownAsDrawnFromScratch_data();
    void shownAsDrawnFromScratch();
    void cleanupTestCase() { FWindows.reset(); }

private:
    TForm1& form() { return *FWindows->Main; }
    TWykres& chart() { return *FWindows->Main->Wykres1; }
    // One analysis tick; false, with FMismatch saying why, when the chart
    // then shows anything but what it should.
    bool tick();
    // Whether the chart shows, and leaves for the pointer, what a chart that
    // never drew before makes of its inputs (FReference, drawn now).
    bool asDrawnFromScratch();
    QAction* menuItem(const QString& caption);

    std::unique_ptr<TWindowFixture> FWindows;
    std::unique_ptr<TWykres> FReference;
    QImage FShown;
    QString FMismatch;
};

void LiveChartTest::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    FWindows = std::make_unique<TWindowFixture>();
    form().Timer2->stop(); // the test ticks itself
    form().LineIn1->Stop();
    form().show();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    Feed(1000, 0);
    for (int i = 0; i < TicksToCalibrate; ++i)
        QVERIFY2(tick(), qPrintable(FMismatch));
    QVERIFY(!Calibrating);
}

bool LiveChartTest::tick()
{
    const bool draws = !Calibrating;
    const std::int32_t level = NoiseLevel;
    form().Timer2Timer();
    Settle();
    if (!draws) {
        // Nothing drawn while the noise is measured: the last picture stays.
        const QImage shown = Shown(form(), chart());
        FMismatch = QStringLiteral("the picture changed during the calibration");
        return shown == FShown || FShown.isNull();
    }
    const QString status = QStringLiteral("Auto Detect of Noise Level = %1").arg(level);
    if (form().StatusBar1->PanelText() != status) {
        FMismatch = QStringLiteral("status \"%1\"").arg(form().StatusBar1->PanelText());
        return false;
    }
    return asDrawnFromScratch();
}

bool LiveChartTest::asDrawnFromScratch()
{
    FReference = std::make_unique<TWykres>();
    CopyInputs(chart(), *FReference);
    FReference->Redraw();
    const QImage& expected = FReference->Picture();
    FShown = Shown(form(), chart());
    if (FShown.size() != expected.size()) {
        FMismatch = QStringLiteral("shown %1 x %2").arg(FShown.width()).arg(FShown.height());
        return false;
    }
    for (int y = 0; y < FShown.height(); ++y)
        for (int x = 0; x < FShown.width(); ++x)
            if (FShown.pixel(x, y) != expected.pixel(x, y)) {
                FMismatch = QStringLiteral("first differing pixel at (%1, %2): shown %3, from scratch %4")
                                .arg(x)
                                .arg(y)
                                .arg(FShown.pixel(x, y), 8, 16)
                                .arg(expected.pixel(x, y), 8, 16);
                return false;
            }
    FMismatch = QStringLiteral("ranges %1, from scratch %2; margins %3, from scratch %4")
                    .arg(Ranges(chart()), Ranges(*FReference), Margins(chart()), Margins(*FReference));
    if (Ranges(chart()) != Ranges(*FReference) || Margins(chart()) != Margins(*FReference))
        return false;
    for (const QPoint& p : ReadOutPoints)
        if (chart().ReadOut(p.x(), p.y()) != FReference->ReadOut(p.x(), p.y())) {
            FMismatch =
                QStringLiteral("read-out at (%1, %2): %3").arg(p.x()).arg(p.y()).arg(chart().ReadOut(p.x(), p.y()));
            return false;
        }
    return true;
}

QAction* LiveChartTest::menuItem(const QString& caption)
{
    QTest::mousePress(&chart(), Qt::RightButton, {}, QPoint(200, 50));
    QMenu* menu = chart().ChartMenu;
    if (menu == nullptr)
        return nullptr;
    menu->close();
    for (QAction* item : menu->actions())
        if (item->text() == caption)
            return item;
    return nullptr;
}

void LiveChartTest::shownAsDrawnFromScratch_data()
{
    QTest::addColumn<TStep>("step");
    QTest::addColumn<double>("frequency"); // Hz
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<QString>("item"); // popup item
    QTest::addColumn<QSize>("grow");   // window size change, pixels

    // Rows run in order, each on the window as the row before left it.
    const auto block = [](const char* name, double frequency, double amplitude) {
        QTest::newRow(name) << TStep::Block << frequency << amplitude << QString() << QSize();
    };
    const auto step = [](const char* name, TStep s, double frequency, double amplitude) {
        QTest::newRow(name) << s << frequency << amplitude << QString() << QSize();
    };
    const auto item = [](const char* name, const char* caption) {
        QTest::newRow(name) << TStep::MenuItem << 700.0 << 12000.0 << QString::fromLatin1(caption) << QSize();
    };
    const auto resize = [](const char* name, QSize grow) {
        QTest::newRow(name) << TStep::Resize << 700.0 << 12000.0 << QString() << grow;
    };
    block("1000 Hz tone", 1000, 10000);
    block("the same block again", 1000, 10000);
    block("a louder 1500 Hz tone", 1500, 20000);
    block("silence", 1000, 0);
    block("silence again", 1000, 0);
    step("F5 in a humming room", TStep::AdaptNoiseLevel, 300, 400);
    block("a tone below the noise level", 300, 200);
    block("the same quiet block again", 300, 200);
    block("a tone above it", 700, 12000);
    step("a pointer press", TStep::PointerPress, 700, 12000);
    step("Hit", TStep::Hit, 2000, 8000);
    step("8000 Hz", TStep::Range8000Hz, 2000, 8000);
    item("Axe X off", "Axe X");
    item("Axe Y on", "Axe Y");
    item("Common Scale on", "Common Scale");
    step("a pointer press with both scales", TStep::PointerPress, 700, 12000);
    step("8000 Hz off", TStep::Range8000Hz, 700, 12000);
    step("selection mode", TStep::SelectionMode, 700, 12000);
    step("a selection", TStep::Drag, 700, 12000);
    step("the same selection again", TStep::Drag, 700, 12000);
    resize("a wider and taller window", QSize(120, 40));
    resize("a smaller window", QSize(-150, -30));
    item("Axe X on", "Axe X");
    item("Common Scale off", "Common Scale");
    block("silence at last", 1000, 0);
}

void LiveChartTest::shownAsDrawnFromScratch()
{
    QFETCH(TStep, step);
    QFETCH(double, frequency);
    QFETCH(double, amplitude);
    QFETCH(QString, item);
    QFETCH(QSize, grow);

    Feed(frequency, amplitude);
    switch (step) {
    case TStep::Block:
        break;
    case TStep::PointerPress: {
        // The read-out goes by the ranges and margins of the last tick.
        const QPoint at(350, 70);
        QTest::mousePress(&chart(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&chart(), Qt::LeftButton, {}, at);
        QCOMPARE(chart().Hint(), FReference->ReadOut(at.x(), at.y()));
        break;
    }
    case TStep::Hit:
        QVERIFY2(tick(), qPrintable(FMismatch));
        form().BitBtn5->click();
        break;
    case TStep::Range8000Hz:
        form().N8000Hz1->trigger();
        form().Timer2->stop();
        break;
    case TStep::AdaptNoiseLevel:
        QTest::keyClick(&form(), Qt::Key_F5);
        QVERIFY(Calibrating);
        for (int i = 0; i < TicksToCalibrate; ++i)
            QVERIFY2(tick(), qPrintable(FMismatch));
        QVERIFY(NoiseLevel > 0);
        break;
    case TStep::MenuItem: {
        QAction* chosen = menuItem(item);
        QVERIFY(chosen != nullptr);
        chosen->trigger(); // redraws at once
        Settle();
        QVERIFY2(asDrawnFromScratch(), qPrintable(FMismatch));
        break;
    }
    case TStep::SelectionMode:
        chart().SelectionMode = true;
        break;
    case TStep::Drag:
        // A tick during the drag covers its read-out, as does the release.
        QTest::mousePress(&chart(), Qt::LeftButton, {}, QPoint(100, 60));
        QTest::mouseMove(&chart(), QPoint(400, 60));
        QVERIFY2(tick(), qPrintable(FMismatch));
        QTest::mouseMove(&chart(), QPoint(420, 60));
        QTest::mouseMove(&chart(), QPoint(400, 60));
        QTest::mouseRelease(&chart(), Qt::LeftButton, {}, QPoint(400, 60));
        Settle();
        QVERIFY2(asDrawnFromScratch(), qPrintable(FMismatch));
        break;
    case TStep::Resize:
        form().resize(form().size() + grow);
        Settle();
        QVERIFY2(asDrawnFromScratch(), qPrintable(FMismatch));
        break;
    }
    QVERIFY2(tick(), qPrintable(FMismatch));
    QVERIFY2(tick(), qPrintable(FMismatch)); // the same inputs once more
}

VORLENA_WINDOW_TEST_MAIN(LiveChartTest)
#include "tst_livechart.moc"
