#include "app/AboutWindow.h"

#include "testsupport/TestProcess.h"
#include "testsupport/TestXvfb.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <cstdio>

// The About window drawn by a real X server: this executable starts a
// private Xvfb, runs itself there in the role of the program showing the
// About window modally, and takes a screenshot of the screen with `import`.
// The screenshot is kept as about-window-xvfb.png in the working folder.

namespace {

const char* const ShowRole = "--show-about-window";

const QString Banner(89, QLatin1Char('*'));

// How many lines of the text box each banner line of asterisks takes, as
// laid out with this X server's fonts: "1,1" when both fit.
QByteArray BannerLineCounts(const QPlainTextEdit& memo)
{
    QByteArrayList counts;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        if (block.text() == Banner)
            counts << QByteArray::number(block.layout()->lineCount());
    return counts.join(',');
}

// The child: shows the window modally as "About..." does and, once it is
// drawn, reports three lines: its place on the screen, the banner's line
// counts and the font family the text box got. It runs until it is stopped.
int ShowAboutWindow(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TForm2 form;
    QTimer::singleShot(0, &form, [&form] {
        if (!QTest::qWaitForWindowExposed(&form))
            return;
        QTest::qWait(300); // let the first paint reach the server
        const QRect g = form.geometry();
        std::printf("%d %d %d %d\n%s\n%s\n", g.x(), g.y(), g.width(), g.height(),
                    BannerLineCounts(*form.Memo1).constData(), qPrintable(QFontInfo(form.Memo1->font()).family()));
        std::fflush(stdout);
    });
    return form.ShowModal();
}

bool IsText(QRgb c) // the text colour (255, 230, 255), also where glyphs blend into black
{
    return qRed(c) > 90 && qAbs(qRed(c) - qBlue(c)) < 12 && qGreen(c) < qRed(c) && qGreen(c) * 100 > qRed(c) * 80;
}

int CountIn(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

} // namespace

class AboutWindowXvfbTest : public QObject
{
    Q_OBJECT
private slots:
    void drawnOnARealXServer()
    {
        TestXvfb x;
        QVERIFY2(x.Start(), qPrintable(x.ErrorString()));
        QProcess program;
        program.setProcessEnvironment(x.Environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ShowRole)});
        QVERIFY(program.waitForStarted());
        QByteArray report;
        while (report.count('\n') < 3 && program.waitForReadyRead(10000))
            report += program.readAllStandardOutput();
        const QByteArrayList lines = report.split('\n');
        QVERIFY2(lines.size() > 3, report.constData());
        const QList<QByteArray> numbers = lines[0].split(' ');
        QCOMPARE(numbers.size(), 4);
        const QRect window(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());

        const QString path = QDir::current().filePath(QStringLiteral("about-window-xvfb.png"));
        const QImage screen = x.Screenshot(path).convertToFormat(QImage::Format_RGB32);
        QVERIFY(StopProcess(program));
        QVERIFY(!screen.isNull());

        // No window manager, hence no frame: the client area is centred on
        // the 1024 x 768 screen (289 spare rows split either way).
        QCOMPARE(window.size(), QSize(464, 479));
        QCOMPARE(window.x(), 280);
        QVERIFY2(window.y() == 144 || window.y() == 145, qPrintable(QString::number(window.y())));
        const QImage about = screen.copy(window);

        // Black wherever no control is: right of the picture, left of the button.
        const QRect bare(150, 392, 300, 40);
        QCOMPARE(CountIn(about, bare, [](QRgb c) { return c == qRgb(0, 0, 0); }), bare.width() * bare.height());

        // The text in its pale pink, and nothing on its first line: the
        // asterisks start on the second.
        const QRect memo(7, 7, 452, 372);
        QVERIFY2(CountIn(about, memo, IsText) > 3000, qPrintable(QString::number(CountIn(about, memo, IsText))));
        int firstTextRow = -1;
        for (int y = memo.top(); y <= memo.bottom() && firstTextRow < 0; ++y)
            if (CountIn(about, QRect(memo.left(), y, memo.width(), 1), IsText) > 0)
                firstTextRow = y;
        QVERIFY2(firstTextRow >= 5 + 2 + 13, qPrintable(QString::number(firstTextRow)));
        QVERIFY2(firstTextRow <= 5 + 2 + 2 * 20, qPrintable(QString::number(firstTextRow)));

        // Each banner line of 89 asterisks fits one line of the box, as laid
        // out with this server's fonts. On the screen: the rows drawn below
        // the first banner line are the indented product name, with nothing
        // at the left where wrapped asterisks would go.
        const QByteArray font = lines[2];
        QVERIFY2(lines[1] == "1,1", (lines[1] + " lines in " + font).constData());
        const auto inked = [&](int y) { return CountIn(about, QRect(memo.left(), y, memo.width(), 1), IsText) > 0; };
        int nameTop = firstTextRow;
        while (nameTop <= memo.bottom() && inked(nameTop))
            ++nameTop;
        while (nameTop <= memo.bottom() && !inked(nameTop))
            ++nameTop;
        int nameBottom = nameTop;
        while (nameBottom <= memo.bottom() && inked(nameBottom))
            ++nameBottom;
        QVERIFY(nameBottom < memo.bottom());
        const QRect left(memo.left(), nameTop, 100, nameBottom - nameTop);
        QVERIFY2(CountIn(about, left, IsText) == 0, font.constData());

        // The picture: violet in its top left, pink in its bottom right.
        const QColor topLeft = about.pixelColor(105, 390);
        const QColor bottomRight = about.pixelColor(140, 425);
        QVERIFY(topLeft.blue() > 150 && topLeft.red() < topLeft.blue());
        QVERIFY(bottomRight.red() > 200 && bottomRight.red() > bottomRight.blue());

        // The button face is light and carries the green tick.
        const QRect button(180, 440, 106, 30);
        QVERIFY(CountIn(about, button, [](QRgb c) { return qGray(c) > 180; }) > button.width() * button.height() / 2);
        QVERIFY(CountIn(about, button, [](QRgb c) { return qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 80; }) >= 8);
    }
};

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], ShowRole) == 0)
        return ShowAboutWindow(argc, argv);
    QCoreApplication application(argc, argv);
    AboutWindowXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutwindow_xvfb.moc"
