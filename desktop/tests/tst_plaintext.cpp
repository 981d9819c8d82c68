// Text from outside the program (file names, error texts of the platform and
// libraries) reaches the user as it is, even when it looks like markup.
#include "canvas/Image.h"
#include "desktop/MessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// A label's text as the user reads it. Qt's accessibility interface renders
// a label that shows markup to its plain text, so tags that were taken as
// markup are missing here, as they are on the screen.
QString ReadText(QLabel* label)
{
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(label);
    return readable ? readable->text(QAccessible::Name) : QString();
}

QLabel* ShownToolTip()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible())
            return qobject_cast<QLabel*>(window);
    return nullptr;
}

void AddOutsideTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("file name with a tag") << QStringLiteral("<b>bold.wav");
    QTest::newRow("entity and spaces") << QStringLiteral("a  &amp; <i>b</i>");
    QTest::newRow("two lines") << QStringLiteral("X= 1\n<u>Y</u>= 2");
}

} // namespace

class PlainTextTest : public QObject
{
    Q_OBJECT
private slots:
    void hintIsShownAsItIs_data() { AddOutsideTexts(); }
    void hintIsShownAsItIs()
    {
        QFETCH(QString, text);
        TImage image;
        image.resize(120, 60);
        image.SetHint(text);
        image.SetShowHint(true);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));

        const QPoint at(10, 10);
        QHelpEvent hover(QEvent::ToolTip, at, image.mapToGlobal(at));
        QApplication::sendEvent(&image, &hover);
        QLabel* tip = nullptr;
        QTRY_VERIFY((tip = ShownToolTip()) != nullptr);
        QCOMPARE(ReadText(tip), text);
        QToolTip::hideText();
    }

    void errorBoxShowsItsTextAsItIs_data() { AddOutsideTexts(); }
    void errorBoxShowsItsTextAsItIs()
    {
        QFETCH(QString, text);
        QString shown;
        bool closed = false;
        // Reads and closes the real modal box once it is up.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || closed)
                return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                shown = ReadText(label);
            closed = true;
            box->accept();
        });
        poll.start(10);
        ShowMessageBox(text, QStringLiteral("Vorlena"), TMessageIcon::Stop);
        QVERIFY(closed);
        QCOMPARE(shown, text);
    }
};

QTEST_MAIN(PlainTextTest)
#include "tst_plaintext.moc"
