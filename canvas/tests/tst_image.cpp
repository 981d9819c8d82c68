// The image control on its way to the screen: after drawing, only the
// rectangle where the picture differs from what the control last painted is
// repainted, and the window's backing store (what the platform puts on the
// screen) always ends up holding the picture.
#include "canvas/Image.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <functional>

// Drawing added to the fixture's picture.
using TChange = std::function<void(TCanvas&)>;
Q_DECLARE_METATYPE(TChange)

namespace {

// An image control that records the regions it is asked to paint.
class TRecordingImage : public TImage
{
public:
    QList<QRegion> Painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Painted.append(event->region());
        TImage::paintEvent(event);
    }
};

// A shown 60 x 40 control with a black picture crossed by a red line.
struct Fixture
{
    TRecordingImage image;
    Fixture()
    {
        image.resize(60, 40);
        Draw([](TCanvas&) {});
        image.show();
        if (QTest::qWaitForWindowExposed(&image))
            Settle();
        image.Painted.clear();
    }
    // A full redraw as the drawn controls do it, with `extra` drawn on top.
    void Draw(const TChange& extra) { Draw(extra, true); }
    // `extra` drawn on top of the picture, as a chart puts back its kept
    // background and draws its traces again, or after a full redraw.
    void Draw(const TChange& extra, bool fromScratch)
    {
        TCanvas& canvas = image.Canvas();
        if (!fromScratch)
            return extra(canvas);
        canvas.SetBrushColor(Qt::black);
        canvas.FillRect(0, 0, 60, 40);
        canvas.SetPenColor(Qt::red);
        canvas.MoveTo(0, 20);
        canvas.LineTo(60, 20);
        extra(canvas);
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // What the window's backing store holds.
    QImage Shown() { return image.screen()->grabWindow(image.winId()).toImage().convertToFormat(QImage::Format_RGB32); }
};

void Dot(TCanvas& canvas, int x, int y)
{
    canvas.MoveTo(x, y);
    canvas.LineTo(x + 1, y);
}

} // namespace

class ImageTest : public QObject
{
    Q_OBJECT
private slots:
    void repaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<TChange>("change");
        QTest::addColumn<QRegion>("repainted");

        QTest::newRow("the same picture again") << TChange([](TCanvas&) {}) << QRegion();
        QTest::newRow("one pixel") << TChange([](TCanvas& c) { Dot(c, 7, 3); }) << QRegion(7, 3, 1, 1);
        QTest::newRow("two pixels far apart") << TChange([](TCanvas& c) {
            Dot(c, 2, 35);
            Dot(c, 50, 5);
        }) << QRegion(2, 5, 49, 31);
        QTest::newRow("a slope widening downwards") << TChange([](TCanvas& c) {
            c.MoveTo(30, 5);
            c.LineTo(55, 30);
            c.MoveTo(30, 5);
            c.LineTo(4, 31);
        }) << QRegion(5, 5, 50, 26);
        QTest::newRow("a steep stroke") << TChange([](TCanvas& c) {
            c.MoveTo(12, 4);
            c.LineTo(13, 30);
        }) << QRegion(12, 4, 2, 26);
        QTest::newRow("the corners") << TChange([](TCanvas& c) {
            Dot(c, 0, 0);
            Dot(c, 59, 39);
        }) << QRegion(0, 0, 60, 40);
        QTest::newRow("drawn over, then back as it was") << TChange([](TCanvas& c) {
            c.SetPenColor(Qt::yellow);
            c.MoveTo(0, 20);
            c.LineTo(60, 20);
            c.SetPenColor(Qt::red);
            c.MoveTo(0, 20);
            c.LineTo(60, 20);
        }) << QRegion();
    }

    // Drawn from scratch, the whole picture is searched; drawn on top, only
    // what was drawn.
    void repaintsOnlyWhatChanged()
    {
        QFETCH(TChange, change);
        QFETCH(QRegion, repainted);
        for (const bool fromScratch : {true, false}) {
            Fixture f;
            f.Draw(change, fromScratch);
            Fixture::Settle();
            QRegion painted;
            for (const QRegion& region : f.image.Painted)
                painted += region;
            QCOMPARE(painted, repainted);
            QCOMPARE(f.Shown(), f.image.Picture());
        }
    }

    // Drawing after the search, before the repaint it asked for: the repaint
    // shows the picture as it then stands, and the next search still finds
    // what is new, also a pixel drawn back as the screen has it.
    void drawingBeforeTheRepaintIsShown()
    {
        Fixture f;
        f.Draw([](TCanvas& c) { Dot(c, 10, 10); }, false);
        QCoreApplication::sendPostedEvents(&f.image, QEvent::MetaCall); // the search only
        f.Draw(
            [](TCanvas& c) {
                c.SetPenColor(Qt::black);
                Dot(c, 10, 10);
                c.SetPenColor(Qt::green);
                Dot(c, 30, 30);
                Dot(c, 11, 10);
            },
            false);
        Fixture::Settle();
        QCOMPARE(f.Shown(), f.image.Picture());
    }

    // A control that draws its picture in one method shows it itself, at
    // once; nothing is shown for it after the handler.
    void drawingShownByTheControlItself()
    {
        Fixture f;
        Dot(f.image.CanvasForDrawing(), 10, 10);
        Fixture::Settle();
        QVERIFY(f.image.Painted.isEmpty());
        f.image.ShowDrawing();
        QCOMPARE(f.image.Painted, QList<QRegion>{QRegion(10, 10, 1, 1)});
        QCOMPARE(f.Shown(), f.image.Picture());
    }

    // Painting into a grab is not painting on the screen: the screen still
    // gets the change.
    void grabBeforeTheScreenDoesNotHideAChange()
    {
        Fixture f;
        f.Draw([](TCanvas& c) { Dot(c, 10, 10); });
        const QImage grabbed = f.image.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grabbed, f.image.Picture());
        Fixture::Settle();
        QCOMPARE(f.Shown(), f.image.Picture());
    }

    // A new picture after a resize is shown whole, also where it happens to
    // equal the old one.
    void resizedControlShowsTheNewPicture()
    {
        Fixture f;
        f.image.resize(80, 50);
        f.image.DiscardPicture();
        f.Draw([](TCanvas& c) { Dot(c, 70, 45); });
        Fixture::Settle();
        QCOMPARE(f.image.Picture().size(), QSize(80, 50));
        QCOMPARE(f.Shown(), f.image.Picture());
    }
};

QTEST_MAIN(ImageTest)
#include "tst_image.moc"
