// What the main window puts on a real X server, pixel for pixel: after each
// step of a deterministic session (ticks on chosen sample blocks, the same
// block again, "Hit", "8000 Hz", a resize) the window's pixels as the
// server holds them must equal a fresh rendering of the whole window. The
// controls send the server only what changed since their last frame, so a
// change that never reaches the screen, or an old frame left standing in
// part of it, shows as a difference here.
//
// The executable starts a private Xvfb and runs itself there as the test
// proper.
#include "WindowFixture.h"

#include "LineIn/LineIn.h"
#include "Wykres/Wykres.h"
#include "base/Nearest.h"
#include "testsupport/TestProcess.h"
#include "testsupport/TestXvfb.h"

#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const char* const OnXServerRole = "--on-x-server";

constexpr int SampleRate = 16000;
constexpr long double Pi = 3.141592653589793238462643383279502884L;

enum class TStep { Tone, Hit, Range8000Hz, Resize };

// Fills the published block with one sine (frequency in Hz, amplitude).
void Feed(double frequency, double amplitude)
{
    TLiveBlock::TSamples samples;
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = qint16(Nearest(amplitude * std::sin(2 * Pi * frequency * n / SampleRate)));
    LiveBlock.Publish(samples);
}

// The window's pixels as the X server has them.
QImage OnScreen(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The whole window painted afresh, every control from scratch.
QImage Rendered(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Lets the window finish drawing and send it to the server.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
}

} // namespace

Q_DECLARE_METATYPE(TStep)

class MainWindowScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void screenHoldsTheWindowAsDrawn_data();
    void screenHoldsTheWindowAsDrawn();
    void cleanupTestCase() { FWindows.reset(); }

private:
    std::unique_ptr<TWindowFixture> FWindows;
    QImage FPrevious;
};

void MainWindowScreenTest::initTestCase()
{
    FWindows = std::make_unique<TWindowFixture>();
    TForm1& form = *FWindows->Main;
    form.Timer2->stop(); // the test ticks itself
    form.LineIn1->Stop();
    Feed(1000, 0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 23; ++i) // the calibration, in silence
        form.Timer2Timer();
    Settle();
    FPrevious = OnScreen(form);
}

void MainWindowScreenTest::screenHoldsTheWindowAsDrawn_data()
{
    QTest::addColumn<TStep>("step");
    QTest::addColumn<double>("frequency"); // Hz
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<bool>("changes"); // the screen differs from the last step's

    // Rows run in order, each on the window as the row before left it.
    QTest::newRow("first drawing, silence") << TStep::Tone << 1000.0 << 0.0 << true;
    QTest::newRow("1000 Hz tone") << TStep::Tone << 1000.0 << 10000.0 << true;
    QTest::newRow("the same block again") << TStep::Tone << 1000.0 << 10000.0 << false;
    QTest::newRow("louder 1500 Hz tone") << TStep::Tone << 1500.0 << 20000.0 << true;
    QTest::newRow("quiet tone on the fixed range") << TStep::Tone << 300.0 << 5.0 << true;
    QTest::newRow("hit, then a tick") << TStep::Hit << 2000.0 << 8000.0 << true;
    QTest::newRow("8000 Hz, then a tick") << TStep::Range8000Hz << 2000.0 << 8000.0 << true;
    QTest::newRow("wider and higher window") << TStep::Resize << 700.0 << 12000.0 << true;
    QTest::newRow("silence again") << TStep::Tone << 1000.0 << 0.0 << true;
}

void MainWindowScreenTest::screenHoldsTheWindowAsDrawn()
{
    QFETCH(TStep, step);
    QFETCH(double, frequency);
    QFETCH(double, amplitude);
    QFETCH(bool, changes);
    TForm1& form = *FWindows->Main;

    Feed(frequency, amplitude);
    switch (step) {
    case TStep::Tone:
        break;
    case TStep::Hit:
        form.Timer2Timer();
        form.BitBtn5->click();
        break;
    case TStep::Range8000Hz:
        form.N8000Hz1->trigger();
        form.Timer2->stop();
        break;
    case TStep::Resize:
        form.resize(form.size() + QSize(120, 40));
        Settle();
        break;
    }
    form.Timer2Timer();
    Settle();

    const QImage screen = OnScreen(form);
    const QImage rendered = Rendered(form);
    QCOMPARE(screen.size(), rendered.size());
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) != rendered.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("first differing pixel at (%1, %2): screen %3, drawn %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(screen.pixel(x, y), 8, 16)
                                     .arg(rendered.pixel(x, y), 8, 16)));
    QCOMPARE(screen != FPrevious, changes);
    FPrevious = screen;
}

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], OnXServerRole) == 0) {
        TApplication application(argc, argv);
        TApplication::SetTitle(QStringLiteral("Vorlena"));
        MainWindowScreenTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeAt(1);
        return QTest::qExec(&test, arguments);
    }
    // The test proper runs in a child on a private X server.
    QCoreApplication application(argc, argv);
    TestXvfb x;
    if (!x.Start()) {
        std::fprintf(stderr, "X server: %s\n", qPrintable(x.ErrorString()));
        return 1;
    }
    QProcess child;
    child.setProcessEnvironment(x.Environment());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    arguments.prepend(QString::fromLatin1(OnXServerRole));
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted() || !child.waitForFinished(120000)) {
        StopProcess(child);
        std::fprintf(stderr, "the test on the X server did not finish\n");
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

#include "tst_mainwindow_screen.moc"
