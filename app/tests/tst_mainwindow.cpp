// The main window's frame, controls, menus and layout as the user meets them
// at start and after resizing, and the way "Exit" ends the program.
#include "WindowFixture.h"

#include "FastFourier/FastFourier.h"
#include "LineIn/LineIn.h"
#include "WaveGraph/WaveGraph.h"
#include "Wykres/Wykres.h"
#include "app/OpenDialog.h"
#include "app/StatusBar.h"
#include "base/Error.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// The order is Exit, Stop, Play, Hit, which the index column of buttons_data and the loops over 0
// to 3 rely on. The index is not range checked.
QPushButton* Button(TForm1& form, int index)
{
    QPushButton* buttons[] = {form.BitBtn1, form.BitBtn2, form.BitBtn3, form.BitBtn5};
    return buttons[index];
}

// Separators come back as "-", so one list comparison covers an item's text, its order and the
// grouping of the menu.
QStringList Captions(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// A QVERIFY that fails here returns from this helper alone: the test is marked as failed, but the
// calling function carries on.
void ShowAndWait(TForm1& form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Pixels in which the square at the left end of an item's row, where a check
// mark or box goes, differs from the same square of `plain`, an item that
// never has one; with the menu open as the user sees it.
int CheckAreaInk(QMenu& menu, QAction* item, QAction* plain)
{
    menu.popup(QPoint(0, 0));
    // The callers accept 0 for no mark and more than 0 for a mark, so -1 fails the test in both
    // cases.
    if (!QTest::qWaitForWindowExposed(&menu))
        return -1;
    const QImage shown = menu.grab().toImage();
    menu.hide();
    // The first and last rows reach into the menu's frame: one pixel in.
    const QRect row = menu.actionGeometry(item).adjusted(1, 1, -1, -1);
    // The plain row gets the same inset, so that the two squares are compared from matching
    // corners.
    const QRect plainRow = menu.actionGeometry(plain).adjusted(1, 1, -1, -1);
    // Both squares share their x range and are read at the same distance from their row's top.
    // Background that is alike in the two rows therefore cancels out, and what is left to count is
    // drawn in one row but not in the other.
    int ink = 0;
    for (int y = 0; y < row.height(); ++y)
        for (int x = row.left(); x < row.left() + row.height(); ++x)
            ink += shown.pixel(x, row.top() + y) != shown.pixel(x, plainRow.top() + y) ? 1 : 0;
    return ink;
}

} // namespace

// Each test builds its own TWindowFixture, so no window is handed from one test to the next. Qt
// Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensAtDesignedPlaceAndSize();
    void buttons_data();
    void buttons();
    void buttonGlyphsAreTransparentAtTheLowerLeftColour();
    void buttonGlyphsStandOutOnDarkAndLightFaces_data();
    void buttonGlyphsStandOutOnDarkAndLightFaces();
    void focusMovesExitStopPlayHit();
    void menuBar();
    void checkMarkOf8000HzShowsOnlyWhileOn();
    void timersDialogAndAnalysisSetUp();
    void clientAreaIsBlackButBarsAreNot();
    void firstShowPaintsChartAndWaveform();
    void resizeKeepsAnchors_data();
    void resizeKeepsAnchors();
    void sizeIsLimited();
    void exitClosesAndDestructionStopsCapture_data();
    void exitClosesAndDestructionStopsCapture();
    void errorsEscapingAnEventHandlerAreShownAndTheProgramGoesOn_data();
    void errorsEscapingAnEventHandlerAreShownAndTheProgramGoesOn();
    void aboutIsModalWhileTheSpectrumGoesOn();
};

void TestMainWindow::opensAtDesignedPlaceAndSize()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    ShowAndWait(form);

    QCOMPARE(form.windowTitle(), QStringLiteral("Vorlena"));
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(100, 100));
    // The menu bar's height depends on style and font, so it is measured and added to the fixed
    // heights below it.
    const int menuHeight = form.MainMenu1->height();
    QVERIFY(menuHeight > 0);
    // The client area below the menu bar is 788 x 265, status bar included.
    QCOMPARE(form.size(), QSize(788, menuHeight + 265));
    // Of the 265 client pixels the central widget takes 246 and the status bar the remaining 19.
    QCOMPARE(form.centralWidget()->geometry(), QRect(0, menuHeight, 788, 246));
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, menuHeight + 246, 788, 19));

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
}

void TestMainWindow::buttons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("enabled");
    // The rectangles are design positions at the opening size. For Exit, 701 + 84 = 785 leaves 3
    // pixels to the right edge at 788, and 215 + 27 = 242 leaves 4 to the lower edge at 246.
    QTest::newRow("Exit") << 0 << "Exit" << QRect(701, 215, 84, 27) << true;
    QTest::newRow("Stop") << 1 << "Stop" << QRect(701, 185, 84, 27) << false;
    QTest::newRow("Play") << 2 << "Play" << QRect(701, 155, 84, 25) << false;
    QTest::newRow("Hit") << 3 << "Hit" << QRect(701, 125, 84, 25) << true;
}

void TestMainWindow::buttons()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(bool, enabled);
    TWindowFixture fixture;
    ShowAndWait(*fixture.Main);
    const QPushButton* button = Button(*fixture.Main, index);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->isEnabled(), enabled);
    // pixelSize() gives -1 for a font sized in points, so this also requires a size set in pixels,
    // which does not vary with the screen's resolution.
    QCOMPARE(button->font().pixelSize(), 13);
    QVERIFY(button->font().bold());
    QCOMPARE(button->iconSize(), QSize(16, 16));
}

void TestMainWindow::buttonGlyphsAreTransparentAtTheLowerLeftColour()
{
    TWindowFixture fixture;
    for (int index = 0; index < 4; ++index) {
        const QImage glyph = Button(*fixture.Main, index)->icon().pixmap(16, 16).toImage();
        QCOMPARE(glyph.size(), QSize(16, 16));
        // Pixel (0, 15) is the lower left corner, since y counts downwards.
        QCOMPARE(qAlpha(glyph.pixel(0, 15)), 0);
        // The bounds catch both ways a mask can go wrong: 40 or fewer opaque pixels would mean
        // that the drawing was lost, and all 16 x 16 = 256 that nothing was made transparent.
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(glyph.pixel(x, y)) == 255;
        QVERIFY2(opaque > 40 && opaque < 256, qPrintable(Button(*fixture.Main, index)->text()));
    }
    // The "Exit" disc is red.
    const QImage exit = fixture.Main->BitBtn1->icon().pixmap(16, 16).toImage();
    QCOMPARE(QColor(exit.pixel(2, 7)), QColor(255, 0, 0));
}

namespace {

// How far apart two colours look: the largest difference of a channel.
int ColourDistance(QRgb a, QRgb b)
{
    // Alpha is ignored. Black against a face of (53, 53, 53) gives 53, while pure red against it
    // gives max(202, 53, 53) = 202.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// A glyph is readable where its outline stands out from the face: wherever
// an edge pixel of the drawing nearly matches the face, a pixel beside it
// must contrast with the face, on dark themes' faces as on light ones.
void TestMainWindow::buttonGlyphsStandOutOnDarkAndLightFaces_data()
{
    QTest::addColumn<QColor>("face");
    // On the three dark faces a black line is 53, 45 and 0 away, below the limit of 64 used by the
    // test. On the light ones it is 239 and 192 away and plainly visible.
    QTest::newRow("Fusion, dark palette") << QColor(53, 53, 53);
    QTest::newRow("Adwaita-dark") << QColor(45, 45, 45);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("Fusion, light palette") << QColor(239, 239, 239);
    QTest::newRow("the design's face") << QColor(192, 192, 192);
}

void TestMainWindow::buttonGlyphsStandOutOnDarkAndLightFaces()
{
    QFETCH(QColor, face);
    // Distances from 64 to 95 count as neither: such a pixel needs no help from a neighbour, but
    // cannot serve as the contrasting neighbour of another.
    constexpr int hidden = 64;   // closer to the face than this, a pixel vanishes
    constexpr int contrast = 96; // this far, it stands out
    TWindowFixture fixture;
    // On dark faces this must end above zero, otherwise the loop could pass without having
    // examined a single vanishing pixel.
    int outline = 0; // pixels of the glyphs' outlines that vanish on the face
    for (int index = 0; index < 4; ++index) {
        const QPushButton* button = Button(*fixture.Main, index);
        const QImage glyph = button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage shown(glyph.size(), QImage::Format_RGB32);
        shown.fill(face);
        // The painter is a temporary, so painting has ended by the time the pixels are read.
        // Transparent parts of the glyph let the face show through.
        QPainter(&shown).drawImage(0, 0, glyph);
        const QRgb faceRgb = face.rgb();
        // Positions outside the image count as not opaque, so callers that treat the border
        // differently have to test valid() themselves.
        const auto opaque = [&](int x, int y) { return glyph.valid(x, y) && qAlpha(glyph.pixel(x, y)) == 255; };
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                bool onOutline = false;
                // A neighbour counts only if it lies inside the image. An opaque pixel at the
                // image's border is therefore not outline merely because the drawing stops there.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        onOutline = onOutline || (glyph.valid(x + dx, y + dy) && !opaque(x + dx, y + dy));
                if (!opaque(x, y) || !onOutline || ColourDistance(shown.pixel(x, y), faceRgb) >= hidden)
                    continue;
                ++outline;
                bool standsOut = false;
                // The square includes the pixel itself, which does no harm: it is closer to the
                // face than 64 and so cannot reach 96.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        standsOut = standsOut
                            || (shown.valid(x + dx, y + dy)
                                && ColourDistance(shown.pixel(x + dx, y + dy), faceRgb) >= contrast);
                QVERIFY2(standsOut, qPrintable(QStringLiteral("%1: pixel %2,%3").arg(button->text()).arg(x).arg(y)));
            }
        }
    }
    // The black, navy and brown lines of the glyphs are what dark faces hide.
    if (face.lightness() < 128)
        QVERIFY(outline > 0);
}

void TestMainWindow::focusMovesExitStopPlayHit()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    // Enabled so that every button takes part in the focus chain.
    form.BitBtn2->setEnabled(true);
    // Stop and Play start disabled, and Tab passes over disabled widgets.
    form.BitBtn3->setEnabled(true);
    ShowAndWait(form);
    // Without an active window focusWidget() is null, and there would be nothing to send the keys
    // to.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.BitBtn1);
    const QList<QWidget*> order{form.BitBtn2, form.BitBtn3, form.BitBtn5};
    for (QWidget* next : order) {
        // The key goes to the widget that the step before left focused, so the loop follows the
        // real chain from Exit onwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestMainWindow::menuBar()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    QCOMPARE(form.menuBar(), form.MainMenu1);
    const QList<QAction*> menus = form.MainMenu1->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->menu(), form.File1);
    QCOMPARE(menus[1]->menu(), form.Sound1);
    QCOMPARE(menus[2]->menu(), form.Help1);
    QCOMPARE(form.File1->title(), QStringLiteral("&File"));
    QCOMPARE(form.Sound1->title(), QStringLiteral("&Sound"));
    QCOMPARE(form.Help1->title(), QStringLiteral("&Help"));

    // text() and title() keep the "&" of a mnemonic, so these lists also state that the items have
    // none, unlike the three menu titles.
    QCOMPARE(Captions(form.File1), QStringList({"Open Wave...", "Sound Regulator...", "-", "Exit"}));
    QCOMPARE(Captions(form.Sound1), QStringList({"Adapt Noise Level", "-", "Play", "Stop", "8000 Hz"}));
    QCOMPARE(Captions(form.Help1), QStringList({"About..."}));
    QCOMPARE(form.File1->actions()[2], form.N1);
    QCOMPARE(form.Sound1->actions()[1], form.N2);

    QCOMPARE(form.AdaptNoiseLevel1->shortcut(), QKeySequence(Qt::Key_F5));
    for (QAction* item :
         {form.OpenWave1, form.SoundRegulator1, form.Exit1, form.Play1, form.Stop1, form.N8000Hz1, form.About1})
        QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
    // Play1 and Stop1 are left out because they start disabled, in step with the Play and Stop
    // buttons.
    for (QAction* item :
         {form.OpenWave1, form.SoundRegulator1, form.Exit1, form.AdaptNoiseLevel1, form.N8000Hz1, form.About1})
        QVERIFY2(item->isEnabled(), qPrintable(item->text()));
    QVERIFY(!form.Play1->isEnabled());
    QVERIFY(!form.Stop1->isEnabled());
    QVERIFY(!form.N8000Hz1->isChecked());
}

void TestMainWindow::timersDialogAndAnalysisSetUp()
{
    // The dialog starts in the folder that is current when the window is made.
    QTemporaryDir folder;
    // The current folder belongs to the whole process. It is put back right after the window is
    // made, before any check of the window can leave the function early and before the temporary
    // folder is deleted.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    TWindowFixture fixture;
    QVERIFY(QDir::setCurrent(previous));
    TForm1& form = *fixture.Main;

    QVERIFY(form.Timer2->isActive());
    QCOMPARE(form.Timer2->interval(), 33);
    // A coarse timer rounds the interval: 33 ms ran at 32.
    QCOMPARE(form.Timer2->timerType(), Qt::PreciseTimer);
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 50);
    QCOMPARE(form.Timer1->timerType(), Qt::PreciseTimer);
    QCOMPARE(form.OpenDialog1->NameFilters(), QStringList({"WAVE Files [*.wav] (*.wav)"}));
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(form.OpenDialog1->InitialDir).canonicalPath(), QDir(folder.path()).canonicalPath());

    // These are globals, not members of the window, so they must hold their start values even when
    // earlier tests ran in the same process. Nothing in this test runs the event loop before this
    // point, so the active timer has not ticked.
    QCOMPARE(NoiseLevel, 0);
    QCOMPARE(CalibrationTicks, 0);
    QVERIFY(Calibrating);
    QCOMPARE(form.FastFourier1->NumSamples(), 1024u);
    for (const TComplex& value : form.FastFourier1->Input)
        QVERIFY(value.Re == 0 && value.Im == 0);
    TWykres& chart = *form.Wykres1;
    QCOMPARE(chart.NumPoints(), 256);
    // One bin is 16000 / 1024 = 15.625 Hz wide, so 256 points span 4000 Hz.
    QCOMPARE(chart.StepX, 15.625);
    QVERIFY(!chart.AxeYVisible);
    QCOMPARE(chart.Wykr1Color, QColor(255, 255, 0));
    QCOMPARE(chart.Wykr2Color, QColor(192, 192, 192));
    QCOMPARE(chart.UnitX, QStringLiteral("[Hz]"));
    QCOMPARE(chart.FixedMinY, 0.0);
    QCOMPARE(chart.FixedMaxY, 10000.0);
    // The vertical range starts out pinned, before any tick has compared a peak with the noise
    // level.
    QVERIFY(chart.FixedY);
    QVERIFY(chart.IntegerX() && chart.Wykr1Visible() && chart.Wykr2Visible());
    QVERIFY(!chart.SymetrycznyX() && !chart.SymetrycznyY());
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(chart.Wykr1Y[std::size_t(i)], 0.0);
        // The single 1 at index 1 gives the otherwise flat template a range of 0 to 1, which the
        // first painted chart shows as its maximum.
        QCOMPARE(chart.Wykr2Y[std::size_t(i)], i == 1 ? 1.0 : 0.0);
    }
    QCOMPARE(form.WaveGraph1->Zoom(), 1.0);
    QCOMPARE(chart.cursor().shape(), Qt::CrossCursor);
}

void TestMainWindow::clientAreaIsBlackButBarsAreNot()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    ShowAndWait(form);
    const QImage window = form.grab().toImage();
    const int menuHeight = form.MainMenu1->height();
    // Uncovered client pixels: left of the chart, between the views, below the buttons.
    for (const QPoint& p : {QPoint(2, 60), QPoint(700, 122), QPoint(740, 244)})
        QCOMPARE(QColor(window.pixel(p + QPoint(0, menuHeight))), QColor(Qt::black));
    // Both points are at half height of their bar, the second 9 pixels into the 19 of the status
    // bar. The colour itself is left to the theme; it just must not be black.
    QVERIFY(QColor(window.pixel(400, menuHeight / 2)) != QColor(Qt::black));
    QVERIFY(QColor(window.pixel(400, menuHeight + 246 + 9)) != QColor(Qt::black));
}

void TestMainWindow::firstShowPaintsChartAndWaveform()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    // With the timer stopped no tick can draw, so the pictures checked below must come from
    // showing the window.
    form.Timer2->stop();
    QVERIFY(form.Wykres1->Picture().isNull());
    QVERIFY(form.WaveGraph1->Picture().isNull());
    ShowAndWait(form);
    QCOMPARE(form.Wykres1->Picture().size(), QSize(693, 126));
    QCOMPARE(form.WaveGraph1->Picture().size(), QSize(780, 116));
    // The zeros of the live trace on the pinned range, the template 0 .. 1.
    QCOMPARE(form.Wykres1->Wykr1MinY, 0.0);
    QCOMPARE(form.Wykres1->Wykr1MaxY, 10000.0);
    QCOMPARE(form.Wykres1->Wykr2MaxY, 1.0);
}

void TestMainWindow::resizeKeepsAnchors_data()
{
    QTest::addColumn<QSize>("growth");
    // The rows stay within the size limits: 788 + 204 = 992 and 265 + 85 = 350 are exactly the
    // maximum, and 788 - 200 = 588 is above the minimum of 552. No row is lower than the design,
    // because 265 is already the least height.
    QTest::newRow("wider") << QSize(150, 0);
    QTest::newRow("higher") << QSize(0, 60);
    QTest::newRow("both") << QSize(204, 85);
    QTest::newRow("narrower") << QSize(-200, 0);
}

void TestMainWindow::resizeKeepsAnchors()
{
    QFETCH(QSize, growth);
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    ShowAndWait(form);
    const int dx = growth.width(), dy = growth.height();
    form.resize(form.size() + growth);
    // The layout follows once the resize has been processed, so the check is retried while events
    // run. The comparisons after it rely on that having happened.
    QTRY_COMPARE(form.centralWidget()->size(), QSize(788 + dx, 246 + dy));

    // The buttons keep their size and move with the lower right corner. The chart grows in both
    // directions, the waveform in width alone.
    QCOMPARE(form.BitBtn5->geometry(), QRect(701 + dx, 125 + dy, 84, 25));
    QCOMPARE(form.BitBtn3->geometry(), QRect(701 + dx, 155 + dy, 84, 25));
    QCOMPARE(form.BitBtn2->geometry(), QRect(701 + dx, 185 + dy, 84, 27));
    QCOMPARE(form.BitBtn1->geometry(), QRect(701 + dx, 215 + dy, 84, 27));
    QCOMPARE(form.Wykres1->geometry(), QRect(5, 120, 693 + dx, 126 + dy));
    QCOMPARE(form.WaveGraph1->geometry(), QRect(5, 5, 780 + dx, 116));
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, form.height() - 19, form.width(), 19));
    // Both views were drawn anew at their new sizes, not stretched.
    QCOMPARE(form.Wykres1->Picture().size(), form.Wykres1->size());
    QCOMPARE(form.WaveGraph1->Picture().size(), form.WaveGraph1->size());
    // The chart's frame follows: its right edge is gray at the new width.
    const QImage chart = form.Wykres1->Picture();
    // The margin is read from the chart, since it is set by the drawing; the frame's right line is
    // in the column that many pixels from the edge.
    const int frameRight = form.Wykres1->width() - form.Wykres1->RightMargin;
    QCOMPARE(QColor(chart.pixel(frameRight, chart.height() / 2)), QColor(128, 128, 128));
}

void TestMainWindow::sizeIsLimited()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    ShowAndWait(form);
    const int menuHeight = form.MainMenu1->height();
    form.resize(3000, 3000);
    // The limits apply to the area below the menu bar, so its height is added to both.
    QTRY_COMPARE(form.size(), QSize(992, menuHeight + 350));
    form.resize(10, 10);
    QTRY_COMPARE(form.size(), QSize(552, menuHeight + 265));
}

void TestMainWindow::exitClosesAndDestructionStopsCapture_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button") << false;
    QTest::newRow("menu") << true;
}

void TestMainWindow::exitClosesAndDestructionStopsCapture()
{
    QFETCH(bool, fromMenu);
    // Held by pointer so that the test can destroy the window at a chosen moment and then look at
    // what is left in the globals.
    auto fixture = std::make_unique<TWindowFixture>();
    TForm1& form = *fixture->Main;
    ShowAndWait(form);
    // The row before ended with this global set to true, so a new window has to start with it
    // cleared.
    QVERIFY(!Stopping);
    if (fromMenu)
        form.Exit1->trigger();
    else
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // Exit closes the window but does not delete it, so the reference is still valid here. After
    // the reset it no longer is, and the remaining checks use globals.
    QVERIFY(!form.isVisible());
    fixture.reset();
    // FormDestroy stopped capture and released its buffers.
    QVERIFY(Stopping);
    QVERIFY(!WaveBuffers[0] && !WaveBuffers[1]);
    QVERIFY(!WaveInHandle);
}

namespace {

// An object whose event handler fails, as a handler of the window may.
class TFailingObject : public QObject
{
public:
    explicit TFailingObject(QString text)
        : FText(std::move(text))
    {
    }
    int Handled = 0;

protected:
    bool event(QEvent* event) override
    {
        // Events of other types take the normal path, so the posted User events are what fails.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the throw, so that the test can tell a delivered event from one that
        // never arrived.
        ++Handled;
        throw TError(FText);
    }

private:
    QString FText;
};

} // namespace

void TestMainWindow::errorsEscapingAnEventHandlerAreShownAndTheProgramGoesOn_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    // A full stop is added where the text does not end in one, so an empty message is shown as a
    // lone ".".
    QTest::newRow("full stop appended") << "No MCI device open"
                                        << "No MCI device open.";
    QTest::newRow("full stop kept") << "Read beyond end of file."
                                    << "Read beyond end of file.";
    QTest::newRow("empty") << ""
                           << ".";
}

void TestMainWindow::errorsEscapingAnEventHandlerAreShownAndTheProgramGoesOn()
{
    QFETCH(QString, error);
    QFETCH(QString, shown);
    TWindowFixture fixture;
    TFailingObject failing(error);
    // Two events are posted so that the second shows delivery going on after the first has thrown.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_COMPARE(failing.Handled, 2);
    QCOMPARE(fixture.Boxes.size(), 2);
    QCOMPARE(fixture.Boxes[0].Text, shown);
    QCOMPARE(fixture.Boxes[0].Caption, QStringLiteral("Vorlena"));
    QCOMPARE(fixture.Boxes[0].Icon, TMessageIcon::Stop);
    // The program goes on: the analysis timer keeps firing.
    QSignalSpy ticks(fixture.Main->Timer2, &QTimer::timeout);
    // At an interval of 33 ms, one second leaves ample room for a single tick.
    QVERIFY(ticks.wait(1000));
}

void TestMainWindow::checkMarkOf8000HzShowsOnlyWhileOn()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    ShowAndWait(form);
    QMenu& menu = *form.Sound1;
    QCOMPARE(CheckAreaInk(menu, form.N8000Hz1, form.AdaptNoiseLevel1), 0); // no box while off

    // Chosen in the open menu, as a user does: on, then off again.
    for (const bool on : {true, false}) {
        // The menu has to be opened again on each pass, because CheckAreaInk hides it when it has
        // taken its picture.
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(form.N8000Hz1).center());
        QCOMPARE(form.N8000Hz1->isChecked(), on);
        // 512 points of 15.625 Hz reach 8000 Hz, 256 reach 4000 Hz.
        QCOMPARE(form.Wykres1->NumPoints(), on ? 512 : 256);
        const int ink = CheckAreaInk(menu, form.N8000Hz1, form.AdaptNoiseLevel1);
        QVERIFY2(on ? ink > 0 : ink == 0, qPrintable(QString::number(ink)));
    }
}

void TestMainWindow::aboutIsModalWhileTheSpectrumGoesOn()
{
    TWindowFixture fixture;
    TForm1& form = *fixture.Main;
    ShowAndWait(form);
    bool shownModally = false;
    // Stays at -1 if the callback never runs, which then fails the check for at least 2.
    qsizetype ticksWhileShown = -1;
    // Set up before the dialog is opened, because trigger() does not return until the dialog
    // closes. The callback runs in the dialog's own event loop, while the locals it captures by
    // reference are still alive.
    QTimer::singleShot(300, &form, [&] {
        shownModally = Form2->isVisible() && Form2->isModal();
        QSignalSpy ticks(form.Timer2, &QTimer::timeout);
        // At 33 ms about six ticks fit into 200 ms; asking for two leaves room for a slow machine.
        QTest::qWait(200);
        ticksWhileShown = ticks.count();
        // This click ends the modal loop. Without it trigger() would keep waiting and the test
        // would hang.
        Form2->BitBtn1->click();
    });
    form.About1->trigger();
    QVERIFY(shownModally);
    QVERIFY2(ticksWhileShown >= 2, qPrintable(QString::number(ticksWhileShown)));
    QVERIFY(!Form2->isVisible());
}

VORLENA_WINDOW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
