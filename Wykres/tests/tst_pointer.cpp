/*
 * Drives a TWykres chart with synthetic mouse events and checks what they do to its readout text,
 * context menu, scales and selection. The helpers build the events and send them straight to the
 * widget; the test slots then inspect the chart's public fields or scan its rendered picture for a
 * colour. Most tests start from a fixture whose size, step and Y range are fixed, so expected
 * texts and indices can be worked out by hand. The pointer mapping depends on the margins of the
 * last drawing, so a chart has to be redrawn before its pointer input means something.
 */
#include "Wykres/Wykres.h"

#include "base/FormatValue.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest>

#include <utility>

namespace {

// qRgb() sets alpha to 255, so an equality test against a picture pixel also requires that pixel
// to be opaque.
const QRgb Gray = qRgb(128, 128, 128);
const QRgb Blue = qRgb(0, 0, 255);

// A real pointer event, as the window system delivers it to the chart.
void send(QWidget& widget, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent() delivers synchronously, so a check on the next line already sees the result. As
    // in Qt's own events, buttons is the state after the event: a press includes its own button, a
    // release does not, and a move has button set to NoButton.
    const QPointF at(x, y);
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

// The same value serves as the button pressed and the buttons held, which makes this a plain press
// with nothing else down and no modifier.
void press(QWidget& widget, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    send(widget, QEvent::MouseButtonPress, x, y, button, button);
}

// 256 points of 15.625 Hz, trace 1 pinned to 0 .. 10000. Without scales the
// margins are fixed (left 5, top 8, right 5, bottom 8), so the plot area is
// 683 x 110 pixels from (5, 8) to (688, 118) whatever the font.
struct Chart
{
    TWykres chart;
    // Turning scales on enables the X scale alone; the Y scale is off either way. Redraw() comes
    // last because it applies the settings above and leaves the margins that the pointer mapping
    // needs.
    explicit Chart(bool scales = false)
    {
        chart.resize(693, 126);
        chart.SetIntegerX(true);
        chart.SetNumPoints(256);
        chart.AxeXVisible = scales;
        chart.AxeYVisible = false;
        // The last of the 256 points lies at 255 * 15.625 = 3984.375, which is the X value at the
        // right edge of the plot area.
        chart.StepX = 15.625;
        chart.FixedMaxY = 10000;
        chart.FixedY = true;
        chart.Redraw();
    }
    // QRect's right() and bottom() are inclusive (left + width - 1), hence the <= in the loops:
    // QRect(300, 100, 2, 2) scans columns 300 and 301. The area must lie inside the picture.
    bool anyPixel(const QRect& area, QRgb color)
    {
        const QImage& picture = chart.Picture();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (picture.pixel(x, y) == color)
                    return true;
        return false;
    }
    // Accepts a range of strong reds instead of one exact value, so text pixels that are not pure
    // red can still count. Green must be exactly 0, which rules out white and grey.
    bool anyRed(const QRect& area)
    {
        const QImage& picture = chart.Picture();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) == 0)
                    return true;
        return false;
    }
};

} // namespace

class PointerTest : public QObject
{
    Q_OBJECT
private slots:
    // Default-constructed QLocale objects use the C locale from here on, so number texts that go
    // through them do not vary with the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Qt Test runs this after every test function and every data row.
    void cleanup()
    {
        // Menus released by a rebuild go at the next return to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void readOut_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("hint");
        QTest::newRow("bottom left corner") << 5 << 118 << "X= 0   Y= 0";
        QTest::newRow("top right corner: last point, not the 4000 label") << 688 << 8 << "X= 3984   Y= 10000";
        // X: (347 - 5) / 683 * 3984.375 = 1995.1. Y counts upwards from the bottom edge: (118 -
        // 63) / 110 * 10000 = 5000.
        QTest::newRow("inside") << 347 << 63 << "X= 1995   Y= 5000";
        // Offsets outside the plot area go negative: -5 / 683 * 3984.375 = -29.2 and (118 - 125) /
        // 110 * 10000 = -636.4.
        QTest::newRow("in the margins, unclamped") << 0 << 125 << "X= -29   Y= -636";
    }
    void readOut()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, hint);
        Chart f;
        // ReadOut() is checked on its own first; the press must then put the same text in both the
        // hint and the widget's tooltip.
        QCOMPARE(f.chart.ReadOut(x, y), hint);
        press(f.chart, x, y);
        QCOMPARE(f.chart.Hint(), hint);
        QVERIFY(f.chart.ShowHint());
        QCOMPARE(f.chart.toolTip(), hint);
    }

    void readOutAtEdgesWithScales()
    {
        Chart f(true);
        // With a scale shown the margins are no longer the fixed ones, so the corners are taken
        // from the chart's own margins after the drawing.
        const int right = f.chart.width() - f.chart.RightMargin, bottom = f.chart.height() - f.chart.BottomMargin;
        QCOMPARE(f.chart.ReadOut(f.chart.LeftMargin, bottom), QStringLiteral("X= 0   Y= 0"));
        QCOMPARE(f.chart.ReadOut(right, f.chart.TopMargin), QStringLiteral("X= 3984   Y= 10000"));
    }

    void readOutFollowsHiddenTrace1sRanges()
    {
        Chart f;
        f.chart.SetWykr1Visible(false);
        f.chart.FixedMaxY = 500; // still applied to trace 1's kept ranges
        f.chart.Redraw();
        QCOMPARE(f.chart.ReadOut(688, 8), QStringLiteral("X= 3984   Y= 500"));
    }

    void onlyPlainLeftPressSetsTooltip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        // The columns are plain ints, so enums and flags are converted here and cast back in the
        // test. The local press hides the helper function of that name.
        const int press = QEvent::MouseButtonPress, left = Qt::LeftButton;
        QTest::newRow("shift") << press << left << left << int(Qt::ShiftModifier);
        QTest::newRow("control") << press << left << left << int(Qt::ControlModifier);
        QTest::newRow("alt") << press << left << left << int(Qt::AltModifier);
        QTest::newRow("right button held too") << press << left << int(Qt::LeftButton | Qt::RightButton) << 0;
        QTest::newRow("second press of a double click") << int(QEvent::MouseButtonDblClick) << left << left << 0;
        QTest::newRow("middle button") << press << int(Qt::MiddleButton) << int(Qt::MiddleButton) << 0;
    }
    void onlyPlainLeftPressSetsTooltip()
    {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        Chart f;
        // The first press leaves the bottom left text, and the event under test goes to the
        // opposite corner. If it were handled, the hint would have to change from X= 0 to X= 3984,
        // so an unchanged hint proves it was ignored.
        press(f.chart, 5, 118);
        const QString first = f.chart.Hint();
        send(f.chart, QEvent::Type(type), 688, 8, Qt::MouseButton(button), Qt::MouseButtons(buttons),
             Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.chart.Hint(), first);
        QVERIFY(f.chart.ChartMenu == nullptr);
        press(f.chart, 688, 8); // a plain press there does change it
        QVERIFY(f.chart.Hint() != first);
    }

    void onlyPlainRightPressOpensMenu_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        const int press = QEvent::MouseButtonPress, right = Qt::RightButton;
        QTest::newRow("plain") << press << right << 0 << true;
        QTest::newRow("control") << press << right << int(Qt::ControlModifier) << false;
        QTest::newRow("left button held too") << press << int(Qt::LeftButton | Qt::RightButton) << 0 << false;
        QTest::newRow("second press of a double click") << int(QEvent::MouseButtonDblClick) << right << 0 << false;
    }
    void onlyPlainRightPressOpensMenu()
    {
        QFETCH(int, type);
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        Chart f;
        send(f.chart, QEvent::Type(type), 100, 50, Qt::RightButton, Qt::MouseButtons(buttons),
             Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.chart.ChartMenu != nullptr, opens);
        // A right press must leave the readout alone, whether or not it opens the menu.
        QVERIFY(f.chart.Hint().isEmpty());
        if (opens) {
            QVERIFY(f.chart.ChartMenu->isVisible()); // shown without blocking
            f.chart.ChartMenu->close();
        }
    }

    void menuItems_data()
    {
        QTest::addColumn<bool>("axeX");
        QTest::addColumn<bool>("axeY");
        QTest::addColumn<bool>("common");
        QTest::addColumn<bool>("visible1");
        QTest::addColumn<bool>("visible2");
        QTest::newRow("as the program starts") << true << false << false << true << true;
        QTest::newRow("all on") << true << true << true << true << true;
        QTest::newRow("X off") << false << false << false << true << true;
        QTest::newRow("trace 2 hidden, common on") << true << true << true << true << false;
        QTest::newRow("trace 1 hidden") << true << true << false << false << true;
    }
    void menuItems()
    {
        QFETCH(bool, axeX);
        QFETCH(bool, axeY);
        QFETCH(bool, common);
        QFETCH(bool, visible1);
        QFETCH(bool, visible2);
        Chart f;
        f.chart.AxeXVisible = axeX;
        f.chart.AxeYVisible = axeY;
        f.chart.CommonScale = common;
        f.chart.SetWykr1Visible(visible1);
        f.chart.SetWykr2Visible(visible2);
        // No Redraw() is called here after the settings change: the menu has to take its marks and
        // enabled state from the fields as they are at the press.
        press(f.chart, 100, 50, Qt::RightButton);

        QMenu* menu = f.chart.ChartMenu;
        // QVERIFY and QCOMPARE return from the test on failure, so this guards the dereferences
        // below, and the size check guards the indexing in the loop.
        QVERIFY(menu != nullptr);
        QVERIFY(menu->isVisible());
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        // The "-" between them is a bare separator line, with no text beside it.
        const QStringList captions{"Axe X", "Axe Y", "", "Common Scale"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(actions[i], f.chart.ChartMenuItems[i]);
            QCOMPARE(actions[i]->text(), captions[i]);
            QCOMPARE(actions[i]->isSeparator(), i == 2);
        }
        // A reference menu with an ordinary separator gives the expected line height under the
        // current style, so no pixel count is hard-coded. adjustSize() lays it out before its
        // geometry is read.
        QMenu plain;
        plain.addAction(QStringLiteral("Axe X"));
        QAction* line = plain.addSeparator();
        plain.addAction(QStringLiteral("Common Scale"));
        plain.adjustSize();
        QCOMPARE(menu->actionGeometry(actions[2]).height(), plain.actionGeometry(line).height());
        // A mark that is off is no empty box either, as in the window's menus.
        for (const auto& [action, on] : {std::pair{actions[0], axeX}, {actions[1], axeY}, {actions[3], common}}) {
            QCOMPARE(action->isChecked(), on);
            QCOMPARE(action->isCheckable(), on);
        }
        QVERIFY(actions[0]->isEnabled() && actions[1]->isEnabled());
        // Common Scale needs both traces visible. The mark is independent of that: with trace 2
        // hidden and common on, the item is disabled yet still checked.
        QCOMPARE(actions[3]->isEnabled(), visible1 && visible2);
        menu->close();
    }

    void menuIsRebuiltAndThePreviousReleased()
    {
        Chart f;
        press(f.chart, 100, 50, Qt::RightButton);
        // QPointer turns null when its object is destroyed, so the release of the old menu and its
        // item can be checked without touching freed memory.
        QPointer<QMenu> first = f.chart.ChartMenu;
        QPointer<QAction> firstItem = f.chart.ChartMenuItems[0];
        first->close();
        f.chart.AxeXVisible = false;
        press(f.chart, 200, 50, Qt::RightButton);
        QVERIFY(f.chart.ChartMenu != first);
        QVERIFY(!f.chart.ChartMenuItems[0]->isChecked()); // reflects the field at this press
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(firstItem.isNull());
        // Being a child of the chart, the current menu is destroyed with it at the latest.
        QCOMPARE(f.chart.ChartMenu->parent(), &f.chart);
        f.chart.ChartMenu->close();
    }

    void axeYItemTurnsScaleOnAndRepaints()
    {
        Chart f(true); // the program's scales: X on, Y off
        press(f.chart, 100, 50, Qt::RightButton);
        f.chart.ChartMenu->close();
        QAction* item = f.chart.ChartMenuItems[1];
        // An item that is off is not checkable, so QAction does not flip it by itself on this
        // trigger. On the second trigger it is checkable and does flip before the handler runs.
        // Both times the mark must end up equal to AxeYVisible.
        item->trigger();
        QVERIFY(f.chart.AxeYVisible);
        QVERIFY(item->isChecked());
        // With the Y scale on, the left margin is the width of the top label plus 8 pixels,
        // measured with the chart's own canvas so that the font does not matter.
        const int left = f.chart.Canvas().TextWidth(FormatValue(10000.0)) + 8;
        QCOMPARE(f.chart.LeftMargin, left);
        const int bottom = f.chart.height() - f.chart.BottomMargin;
        QCOMPARE(f.chart.Picture().pixel(left - 3, bottom), Gray); // the lowest Y tick
        item->trigger();
        QVERIFY(!f.chart.AxeYVisible);
        QVERIFY(!item->isChecked());
        QCOMPARE(f.chart.LeftMargin, 5);
    }

    void handlersFlipSettingAndMark()
    {
        Chart f(true);
        // With the fixed range off, the maximum comes from the data. The 50 is written to trace 1
        // alone, so finding it in Wykr2MaxY below shows that the ranges were merged.
        f.chart.FixedY = false;
        f.chart.Wykr1Y[3] = 50;
        f.chart.BuildMenu();
        f.chart.ChartMenuItems[0]->setChecked(true);
        // Called directly, the handler runs without QAction's own flip, so it must clear the mark
        // itself.
        f.chart.AxeXClick();
        QVERIFY(!f.chart.AxeXVisible);
        QVERIFY(!f.chart.ChartMenuItems[0]->isChecked());
        QCOMPARE(f.chart.RightMargin, 5); // repainted at once
        f.chart.CommonScaleClick();
        QVERIFY(f.chart.CommonScale);
        QVERIFY(f.chart.ChartMenuItems[3]->isChecked());
        QCOMPARE(f.chart.Wykr2MaxY, 50.0); // merged at this repaint
    }

    void selectionDrag_data()
    {
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("moveX");
        QTest::addColumn<int>("releaseX");
        QTest::addColumn<QPoint>("dragged");  // SelFrom, SelTo during the drag
        QTest::addColumn<QPoint>("selected"); // after the release
        // Offsets are clamped to 0 .. 683; index = nearest(offset / 683 * 255).
        QTest::newRow("left to right, beyond both edges") << 0 << 300 << 692 << QPoint(0, 110) << QPoint(0, 255);
        // While dragging, SelFrom stays at the press, so the pair may run backwards: 255, then 342
        // / 683 * 255 = 127.7, index 128. The release puts it in ascending order, with 95 / 683 *
        // 255 = 35.5 (35.47) giving 35.
        QTest::newRow("right to left") << 688 << 347 << 100 << QPoint(255, 128) << QPoint(35, 255);
    }
    void selectionDrag()
    {
        QFETCH(int, pressX);
        QFETCH(int, moveX);
        QFETCH(int, releaseX);
        QFETCH(QPoint, dragged);
        QFETCH(QPoint, selected);
        Chart f;
        f.chart.SelectionMode = true;
        f.chart.Redraw();
        // A mark in the plot area shows whether the chart was repainted.
        TCanvas& canvas = f.chart.Canvas();
        canvas.SetBrushColor(Blue);
        canvas.FillRect(300, 100, 302, 102);
        // The canvas keeps its brush between calls, so the blue is replaced before the chart draws
        // again.
        canvas.SetBrushColor(Qt::black);

        press(f.chart, pressX, 60);
        QVERIFY(f.chart.Selecting);
        send(f.chart, QEvent::MouseMove, moveX, 60, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(QPoint(f.chart.SelFrom, f.chart.SelTo), dragged);
        QVERIFY(f.anyPixel(QRect(300, 100, 2, 2), Blue)); // no repaint during the drag
        const QString drag = TWykres::DragText(dragged.x(), dragged.y());
        // The text's box starts at (10, 0) and is sized by the canvas that draws it, so the search
        // area fits whatever the font.
        QVERIFY(f.anyRed(QRect(10, 0, canvas.TextWidth(drag), canvas.TextHeight(drag))));

        send(f.chart, QEvent::MouseButtonRelease, releaseX, 60, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.chart.Selecting);
        QCOMPARE(QPoint(f.chart.SelFrom, f.chart.SelTo), selected);
        QVERIFY(f.chart.SelStartPx <= f.chart.SelEndPx);
        QVERIFY(!f.anyPixel(QRect(300, 100, 2, 2), Blue)); // repainted at the release
        const QString text = TWykres::SelectionText(selected.x(), selected.y());
        QVERIFY(f.anyRed(QRect(10, 0, canvas.TextWidth(text), canvas.TextHeight(text))));
    }

    void releaseWithoutPressUsesLastStart()
    {
        Chart f;
        f.chart.SelectionMode = true;
        press(f.chart, 400, 60);
        send(f.chart, QEvent::MouseButtonRelease, 600, 60, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.chart.SelStartPx, 395);
        // No press precedes this release, so it pairs with the start kept from before, 400 - 5 =
        // 395. The new offset 95 is smaller and becomes the start; the indices are 35 and 395 /
        // 683 * 255 = 147.5 (147.47), so 147.
        send(f.chart, QEvent::MouseButtonRelease, 100, 60, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.chart.SelStartPx, 95);
        QCOMPARE(f.chart.SelEndPx, 395);
        QCOMPARE(QPoint(f.chart.SelFrom, f.chart.SelTo), QPoint(35, 147));
    }

    void moveWithoutSelectingChangesNothing()
    {
        Chart f;
        f.chart.SelectionMode = true;
        // 7 is a marker value: it survives as long as no event writes the selection.
        f.chart.SelFrom = 7;
        send(f.chart, QEvent::MouseMove, 300, 60, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(f.chart.SelFrom, 7);
        f.chart.SelectionMode = false;
        press(f.chart, 300, 60);
        QVERIFY(!f.chart.Selecting);
        send(f.chart, QEvent::MouseButtonRelease, 600, 60, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.chart.SelFrom, 7);
    }

    void pointerIgnoredWithoutPlotArea()
    {
        TWykres fresh; // never drawn
        fresh.SelectionMode = true;
        press(fresh, 40, 40);
        QVERIFY(fresh.Hint().isEmpty());
        QVERIFY(!fresh.ShowHint());
        QVERIFY(!fresh.Selecting);
        send(fresh, QEvent::MouseButtonRelease, 40, 40, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(fresh.SelTo, 0);

        Chart shrunk;
        // The last drawing's margins leave 8 - 5 - 5 = -2 by 8 - 8 - 8 = -8 pixels, so there is no
        // plot area to map a position into.
        shrunk.chart.resize(8, 8); // smaller than the margins of the last drawing
        QVERIFY(shrunk.chart.ReadOut(4, 4).isEmpty());
        press(shrunk.chart, 4, 4);
        QVERIFY(shrunk.chart.Hint().isEmpty());
    }

    void eventsStayWithTheChart()
    {
        // Qt passes a mouse event that a widget does not accept on to its parent. The counter
        // takes presses and releases alike, so 0 means the chart kept all three events, including
        // the back button it has no use for here.
        struct Owner : QWidget
        {
            int presses = 0;
            void mousePressEvent(QMouseEvent*) override { ++presses; }
            void mouseReleaseEvent(QMouseEvent*) override { ++presses; }
        } owner;
        owner.resize(800, 200);
        // Declared after owner, the chart is destroyed first and leaves its parent's child list.
        // In the reverse order the parent would delete an object that lives on the stack.
        TWykres chart(&owner);
        chart.resize(300, 100);
        chart.Redraw();
        press(chart, 50, 50);
        send(chart, QEvent::MouseButtonRelease, 50, 50, Qt::LeftButton, Qt::NoButton);
        send(chart, QEvent::MouseButtonPress, 50, 50, Qt::BackButton, Qt::BackButton);
        QCOMPARE(owner.presses, 0);
        QVERIFY(!chart.Hint().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that widgets require. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PointerTest)
#include "tst_pointer.moc"
