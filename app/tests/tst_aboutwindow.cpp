/*
 * Checks the window's help text, look, control positions and behaviour across showings by building
 * a fresh form in each test and reading its public controls. Text tests turn the memo's document
 * into a list of lines and look up whole lines or sections in it, so the question lines serve as
 * landmarks for the rest. Tests of modal showing go through one helper that schedules an action
 * before it blocks in ShowModal, since nothing after that call runs until the window closes. Tests
 * that need layout or focus show the form without blocking and wait for the window system first.
 */
#include "app/AboutWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Both banner lines are compared with this exactly, so a changed count of asterisks fails the
// layout test.
const QString Stars(89, QLatin1Char('*'));
const QString Title = QString(36, QLatin1Char(' ')) + QStringLiteral("Vorlena");
// Whole lines are matched against these, in this order; Section relies on the order to find where
// one section stops and the next starts.
const QStringList Questions{
    QStringLiteral("Do czego sluży Vorlena ?"),
    QStringLiteral("Jak działa Vorlena ?"),
    QStringLiteral("Jak korzystać z Vorlena ?"),
};
// Six characters: the asterisk at index 2 and three spaces after it, so a bullet's own text starts
// at index 6.
const QString BulletPrefix = QStringLiteral("  *   ");

// Gives one entry per paragraph, however many screen lines it wraps to, so the result does not
// depend on fonts or on the window being shown. Empty paragraphs stay in as empty strings, which
// is what the spacing checks count.
QStringList Lines(const TForm2& form)
{
    QStringList lines;
    for (QTextBlock b = form.Memo1->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// The lines of section `n` (0-based): from its question up to the next
// question or the end.
QStringList Section(const QStringList& lines, int n)
{
    // A question has to be present as a whole line, because indexOf gives -1 otherwise.
    // helpTextLayout checks that each occurs exactly once, which makes the first match the right
    // one.
    const int from = static_cast<int>(lines.indexOf(Questions[n]));
    // The last section has no question after it and runs to the end of the text, so section 2 also
    // holds the closing wish.
    const int to = n + 1 < Questions.size() ? static_cast<int>(lines.indexOf(Questions[n + 1]))
                                            : static_cast<int>(lines.size());
    return lines.mid(from, to - from);
}

// Shows the window modally; `whileShown` runs once it is on screen and must
// close it. Returns ShowModal's result; `ticks` counts a 10 ms timer's ticks
// during the showing.
int ShowModalAndRun(TForm2& form, const std::function<void()>& whileShown, int* ticks = nullptr)
{
    // Local to this call, so the ticking stops, and `count` is no longer touched, once the
    // function returns.
    QTimer timer;
    int count = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++count; });
    timer.start(10);
    // Must be scheduled before ShowModal, whose own event loop delivers it. By 150 ms a 10 ms
    // timer has had time for about 15 ticks, well above the 5 that a caller checks for. With
    // `form` as context the call is dropped if the form is destroyed first.
    QTimer::singleShot(150, &form, [&] {
        if (form.isVisible())
            whileShown();
    });
    // A safety net so that a window which does not close cannot hang the test.
    QTimer::singleShot(5000, &form, [&] { form.done(12345); });
    // Blocks until `whileShown` or the safety net closes the window. The net's 12345 is no normal
    // dialog result, so a caller that compares the result can tell the two apart. Its timer lives
    // on with the form after a normal close, so repeated showings of one form should all end
    // within 5 s of the first.
    const int result = form.ShowModal();
    if (ticks)
        *ticks = count;
    return result;
}

} // namespace

// QtTest calls each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. No form is shared, so tests do not
// depend on one another's order.
class AboutWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void helpTextLayout()
    {
        TForm2 form;
        const QStringList lines = Lines(form);
        // A failed QVERIFY leaves the test at once, so the fixed indexes below are only reached
        // when those lines exist.
        QVERIFY(lines.size() > 20);
        QCOMPARE(lines[0], QString());
        QCOMPARE(lines[1], Stars);
        QCOMPARE(lines[2], Title);
        QCOMPARE(lines[3], Stars);
        QCOMPARE(lines[4], QString());

        // Index 5 follows from the head of the text: empty line, asterisks, title, asterisks,
        // empty line.
        QCOMPARE(lines.indexOf(Questions[0]), 5);
        // Starts below every valid index so that the first question passes the order check.
        qsizetype previous = -1;
        for (const QString& question : Questions) {
            QCOMPARE(lines.count(question), 1);
            const qsizetype at = lines.indexOf(question);
            QVERIFY2(at > previous, qPrintable(question));
            QCOMPARE(lines[at + 1], QString());
            QVERIFY(!lines[at + 2].isEmpty());
            previous = at;
        }
        // Sections are set apart by two empty lines.
        for (int n = 1; n < Questions.size(); ++n) {
            // The loop starts at 1 because the first question follows the banner, with just one
            // empty line between. The third line up must hold text, which makes the gap exactly
            // two lines.
            const qsizetype at = lines.indexOf(Questions[n]);
            QCOMPARE(lines[at - 1], QString());
            QCOMPARE(lines[at - 2], QString());
            QVERIFY(!lines[at - 3].isEmpty());
        }
        // Paragraphs are set apart by one empty line, sections by two; never more.
        for (qsizetype i = 2; i < lines.size(); ++i)
            QVERIFY2(!(lines[i].isEmpty() && lines[i - 1].isEmpty() && lines[i - 2].isEmpty()),
                     qPrintable(QString::number(i)));

        // The closing wish ends the text, after the last section.
        QVERIFY(!lines.last().isEmpty());
        QVERIFY(!Questions.contains(lines.last()));
        // The wish is a paragraph of its own, with an empty line before it.
        QCOMPARE(lines[lines.size() - 2], QString());
    }

    void helpTextBulletsStandInTheLastSection()
    {
        TForm2 form;
        const QStringList lines = Lines(form);
        // Section 2 is the last one, on how to use the program.
        const QStringList usage = Section(lines, 2);
        int bullets = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString trimmed = lines[i].trimmed();
            // The banner lines start with an asterisk too and must not count as bullets. Trimming
            // first lets a bullet with the wrong indent through to the checks below, where it
            // fails instead of being overlooked.
            if (!trimmed.startsWith(QLatin1Char('*')) || trimmed == Stars)
                continue;
            ++bullets;
            QVERIFY2(lines[i].startsWith(BulletPrefix), qPrintable(lines[i]));
            // Together with the prefix check this pins the gap after the asterisk to exactly three
            // spaces.
            QVERIFY2(!lines[i].at(BulletPrefix.size()).isSpace(), qPrintable(lines[i]));
            QVERIFY2(usage.contains(lines[i]), qPrintable(lines[i]));
        }
        QCOMPARE(bullets, 2);
    }

    void helpTextCarriesItsFacts_data()
    {
        // Sections are numbered from 0, as Section expects. One row per fact lets a failure name
        // the fact that is gone.
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("continuous, interactive") << 0 << "ciągłej, interaktywnej analizy";
        QTest::newRow("own voice") << 0 << "własnego głosu";
        QTest::newRow("yodelling") << 0 << "jodłowania";
        QTest::newRow("timbre") << 0 << "barwę głosu";
        QTest::newRow("damp or strengthen") << 0 << "tłumiąc lub wzmacniając";
        QTest::newRow("Fourier") << 0 << "transformatą Fouriera";
        QTest::newRow("1.5 s") << 1 << "1,5 s";
        QTest::newRow("silence threshold") << 1 << "próg ciszy";
        QTest::newRow("dead zone") << 1 << "martwą strefę";
        QTest::newRow("quiet while measuring") << 1 << "dodatkowego hałasu";
        QTest::newRow("0 to 4000 Hz") << 1 << "od 0 do 4000 Hz";
        QTest::newRow("line input") << 1 << "wejście liniowe karty dźwiękowej";
        QTest::newRow("transform named") << 1 << "(1024-point FFT, Square Window)";
        QTest::newRow("amplitude") << 1 << "amplitudzie (oś Y)";
        QTest::newRow("frequency") << 1 << "(pozioma oś X)";
        QTest::newRow("whistle") << 1 << "1800 Hz";
        QTest::newRow("vowel A") << 1 << "\"A\"";
        QTest::newRow("template from a file") << 2 << "(menu File, polecenie Open)";
        QTest::newRow("HIT") << 2 << "HIT";
        QTest::newRow("microphone") << 2 << "z mikrofonu";
        QTest::newRow("voiced sounds") << 2 << "A E I O U";
        QTest::newRow("other people") << 2 << "z innymi osobami";
    }
    void helpTextCarriesItsFacts()
    {
        QFETCH(int, section);
        QFETCH(QString, fragment);
        TForm2 form;
        // Lines are joined with a line break, so a fragment must stand within one paragraph and
        // cannot match across two. Case counts: "HIT" is not satisfied by "Hit".
        QVERIFY(Section(Lines(form), section).join(QLatin1Char('\n')).contains(fragment));
    }

    // Stored as UTF-8; read any other way the letters would turn into
    // replacement characters or pairs like "Ä…".
    void polishLettersAreIntact()
    {
        TForm2 form;
        const QString text = form.Memo1->toPlainText();
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        // These are the lead bytes of the Polish letters in UTF-8: "ó" is C3 B3, "ą" is C4 85 and
        // "ł" is C5 82. Read as Latin-1, each lead byte would become a character of its own with
        // that code.
        QVERIFY(!text.contains(QChar(0xC3)) && !text.contains(QChar(0xC4)) && !text.contains(QChar(0xC5)));
        for (const QChar letter : QStringLiteral("ąćęłóśźżŻ"))
            QVERIFY2(text.contains(letter), qPrintable(QString(letter)));
    }

    void windowFrame()
    {
        TForm2 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("About Vorlena"));
        QCOMPARE(form.windowType(), Qt::Tool);
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!form.isSizeGripEnabled());
        QCOMPARE(form.size(), QSize(464, 479));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(form.minimumSize(), QSize(464, 479));
        QCOMPARE(form.maximumSize(), QSize(464, 479));
        QVERIFY(form.autoFillBackground());
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::black));
        // pixelSize gives -1 for a font set in points, so this also demands a size in pixels,
        // independent of the screen's resolution.
        QCOMPARE(form.font().pixelSize(), 13);
        QVERIFY(!form.font().bold());
        QVERIFY(!form.isVisible());
    }

    void controlsGeometry_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Memo1") << "Memo1" << QRect(5, 5, 456, 376);
        QTest::newRow("Image1") << "Image1" << QRect(105, 390, 36, 36);
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(180, 440, 106, 30);
    }
    void controlsGeometry()
    {
        QFETCH(QString, control);
        QFETCH(QRect, geometry);
        TForm2 form;
        // The array and the list of names below must keep the same order, as the name's index
        // picks the widget. A new row in the table needs an entry in both.
        const QWidget* widgets[] = {form.Memo1, form.Image1, form.BitBtn1};
        const QStringList names{"Memo1", "Image1", "BitBtn1"};
        const QWidget* widget = widgets[names.indexOf(control)];
        QCOMPARE(widget->geometry(), geometry);
        // Shown, the window's layout must leave them where they are.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(widget->geometry(), geometry);
    }

    void memoLooksAndWraps()
    {
        TForm2 form;
        QPlainTextEdit& memo = *form.Memo1;
        QVERIFY(memo.isReadOnly());
        QCOMPARE(memo.palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(memo.palette().color(QPalette::Text), QColor(255, 230, 255));
        // family() is the family asked for, not the one the system found, so this holds on
        // machines without Arial.
        QCOMPARE(memo.font().family(), QStringLiteral("Arial"));
        QCOMPARE(memo.font().pixelSize(), 13);
        QVERIFY(!memo.font().bold());
        QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);

        // Wrapping and scroll ranges depend on the width of the viewport, so they are checked only
        // after the window is on screen.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!memo.verticalScrollBar()->isVisible());
        QVERIFY(!memo.horizontalScrollBar()->isVisible());
        // A hidden scroll bar still keeps its range; a maximum of 0 means no line reaches past the
        // viewport's width.
        QCOMPARE(memo.horizontalScrollBar()->maximum(), 0);
        // A paragraph is one line of the text and several lines on screen.
        const QTextBlock paragraph = memo.document()->findBlockByNumber(7);
        // Block 7 is the first paragraph of the first section: its question stands at 5 and an
        // empty line at 6. The length check ensures there is enough text to wrap.
        QVERIFY(paragraph.text().size() > 200);
        QVERIFY(paragraph.layout()->lineCount() > 2);
        QVERIFY(paragraph.layout()->boundingRect().width() <= memo.viewport()->width());
        // Read-only, yet the caret still moves through the text by keyboard.
        QVERIFY(memo.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }

    void okButton()
    {
        TForm2 form;
        QPushButton& ok = *form.BitBtn1;
        QCOMPARE(ok.text(), QStringLiteral("OK"));
        QCOMPARE(ok.font().pixelSize(), 13);
        QVERIFY(ok.font().bold());
        QCOMPARE(ok.iconSize(), QSize(16, 16));
        const QImage glyph = ok.icon().pixmap(16, 16).toImage();
        // Checked before pixels are read, since the loops and corner reads below assume 16 by 16.
        QCOMPARE(glyph.size(), QSize(16, 16));
        QCOMPARE(qAlpha(glyph.pixel(0, 15)), 0); // the lower-left colour is see-through
        QCOMPARE(qAlpha(glyph.pixel(15, 0)), 0);
        int green = 0;
        int grey = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor c = glyph.pixelColor(x, y);
                // Adds 1 for each match. Only fully opaque pixels count, so see-through ones
                // cannot pass as either colour, and the red limits (below 80, above 100) keep the
                // two counts apart.
                green += c.alpha() == 255 && c.green() > 120 && c.red() < 80 && c.blue() < 80;
                grey += c.alpha() == 255 && c.red() == c.green() && c.green() == c.blue() && c.red() > 100;
            }
        QVERIFY2(green >= 8, qPrintable(QString::number(green)));
        QVERIFY2(grey >= 60, qPrintable(QString::number(grey)));
    }

    void picture()
    {
        TForm2 form;
        const QImage picture = form.Image1->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(36, 36));
        // Violet in the top left corner, pink in the bottom right one.
        const QColor topLeft = picture.pixelColor(0, 0);
        const QColor bottomRight = picture.pixelColor(35, 35);
        // Loose bounds on the channels describe the hue without tying the test to exact colour
        // values.
        QVERIFY(topLeft.blue() > topLeft.red() && topLeft.blue() > 150 && topLeft.green() < 80);
        QVERIFY(bottomRight.red() > bottomRight.blue() && bottomRight.red() > 200);
        // The symbol itself is dark blue and covers a fair part of the picture.
        int symbol = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x) {
                const QColor c = picture.pixelColor(x, y);
                symbol += c.blue() >= 100 && c.blue() <= 170 && c.red() < 40 && c.green() < 40;
            }
        // Of 36 x 36 = 1296 pixels the symbol may take roughly 6 to 39 percent; the upper bound
        // catches a picture flooded with dark blue.
        QVERIFY2(symbol > 80 && symbol < 500, qPrintable(QString::number(symbol)));
    }

    void showingClosesAndInsertsNoFurtherEmptyLine_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("OK") << true;
        QTest::newRow("title bar close") << false;
    }
    void showingClosesAndInsertsNoFurtherEmptyLine()
    {
        QFETCH(bool, byButton);
        TForm2 form;
        const QStringList before = Lines(form);
        // The same form is shown three times, so text added at each showing would pile up and
        // differ from `before`.
        for (int showing = 0; showing < 3; ++showing) {
            int ticks = 0;
            const int result = ShowModalAndRun(
                form,
                [&] {
                    if (byButton)
                        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
                    else
                        form.close(); // the close button's way: a close event
                },
                &ticks);
            // Both ways of closing must give Rejected. A window closed by the safety net returns
            // 12345 and fails here.
            QCOMPARE(result, int(QDialog::Rejected));
            QVERIFY(!form.isVisible());
            // Timers kept firing behind the modal window.
            QVERIFY2(ticks > 5, qPrintable(QString::number(ticks)));
        }
        const QStringList after = Lines(form);
        QCOMPARE(after, before);
        QCOMPARE(after[0], QString());
        QCOMPARE(after[1], Stars);
    }

    void caretAndScrollPositionStayBetweenShowings()
    {
        TForm2 form;
        QPlainTextEdit& memo = *form.Memo1;
        // If the action never runs, the -1 stays and the checks after the showing fail.
        int position = -1;
        int scroll = -1;
        ShowModalAndRun(form, [&] {
            // End scrolls the text down and Up then leaves the last line, so a caret put back to
            // the start or to the very end would be noticed.
            memo.moveCursor(QTextCursor::End);
            memo.moveCursor(QTextCursor::Up);
            position = memo.textCursor().position();
            scroll = memo.verticalScrollBar()->value();
            form.BitBtn1->click();
        });
        QVERIFY(position > 0);
        QVERIFY(scroll > 0);
        int positionAgain = -1;
        int scrollAgain = -1;
        // Only reads this time; moving the caret here would hide a lost position.
        ShowModalAndRun(form, [&] {
            positionAgain = memo.textCursor().position();
            scrollAgain = memo.verticalScrollBar()->value();
            form.BitBtn1->click();
        });
        QCOMPARE(positionAgain, position);
        QCOMPARE(scrollAgain, scroll);
    }

    void keyboardFocusGoesToOkFirstThenToTheText()
    {
        TForm2 form;
        form.show();
        // Waits for activation, not just exposure, because focusWidget is null while no window of
        // the program has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.BitBtn1);
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.Memo1);
        // The second Tab returns to the button, which shows that the focus chain has just these
        // two stops.
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.BitBtn1);
    }

    void centredOnTheScreenAtEveryShowing()
    {
        TForm2 form;
        // The available area leaves out panels and docks, so its centre can differ from that of
        // the whole screen.
        const QRect area = form.screen()->availableGeometry();
        for (int showing = 0; showing < 2; ++showing) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            const QRectF shown = form.frameGeometry();
            // Computed in floating point because sizes of different parity cannot be centred
            // exactly: 479 rows in an area of 768 leave 289 spare, half a pixel off either way.
            // Hence the tolerance of 1.
            const QPointF offset = shown.center() - QRectF(area).center();
            QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                     qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
            // Moved into the corner so that the second showing passes only if the form centres
            // itself again.
            form.move(area.topLeft() + QPoint(10, 10));
            form.hide();
        }
    }
};

// Supplies a main that creates the QApplication the widgets need before any test runs.
QTEST_MAIN(AboutWindowTest)
#include "tst_aboutwindow.moc"
