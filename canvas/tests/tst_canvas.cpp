#include "canvas/Image.h"

#include <QApplication>
#include <QtTest>

#include <functional>
#include <vector>

// Drawing done on a fixture's canvas.
using TDrawing = std::function<void(TCanvas&)>;
Q_DECLARE_METATYPE(TDrawing)

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb Red = qRgb(255, 0, 0);

// A 40 x 30 control with a black picture and a red pen.
struct Fixture
{
    TImage image;
    TCanvas* canvas;
    Fixture()
    {
        image.resize(40, 30);
        canvas = &image.Canvas();
        canvas->SetBrushColor(Qt::black);
        canvas->FillRect(0, 0, 40, 30);
        canvas->SetPenColor(Qt::red);
    }
    QRgb at(int x, int y) { return image.Picture().pixel(x, y); }
    // The pixels inside the canvas's written area, by row; empty when the
    // area is the whole picture.
    std::vector<std::vector<bool>> written()
    {
        std::vector<std::vector<bool>> inside;
        if (canvas->Written().Whole())
            return inside;
        inside.assign(30, std::vector<bool>(40, false));
        canvas->Written().ForEachSpan([&](int x, int top, int bottom) {
            for (int y = top; y <= bottom; ++y)
                inside[std::size_t(y)][std::size_t(x)] = true;
        });
        return inside;
    }
    int countRed()
    {
        int n = 0;
        const QImage& p = image.Picture();
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                n += p.pixel(x, y) == Red;
        return n;
    }
};

void Polyline(TCanvas& canvas, const std::vector<QPoint>& points)
{
    canvas.MoveTo(points.front().x(), points.front().y());
    for (const QPoint& point : points)
        canvas.LineTo(point.x(), point.y());
}

} // namespace

class CanvasTest : public QObject
{
    Q_OBJECT
private slots:
    void pictureHasControlSizeAndIsRemadeAfterDiscard()
    {
        Fixture f;
        QCOMPARE(f.image.Picture().size(), QSize(40, 30));
        f.image.DiscardPicture();
        QVERIFY(f.image.Picture().isNull());
        f.image.resize(50, 20);
        TCanvas& fresh = f.image.Canvas();
        QCOMPARE(f.image.Picture().size(), QSize(50, 20));
        QCOMPARE(fresh.PenColor(), QColor(Qt::black)); // a new canvas has default state
    }

    void lineOmitsEndPoint_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("right") << QPoint(2, 5) << QPoint(12, 5);
        QTest::newRow("left") << QPoint(12, 5) << QPoint(2, 5);
        QTest::newRow("down") << QPoint(5, 2) << QPoint(5, 20);
        QTest::newRow("up") << QPoint(5, 20) << QPoint(5, 2);
        QTest::newRow("diagonal") << QPoint(1, 1) << QPoint(21, 21);
        QTest::newRow("shallow") << QPoint(0, 3) << QPoint(30, 10);
        QTest::newRow("steep back") << QPoint(30, 28) << QPoint(25, 1);
    }
    void lineOmitsEndPoint()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        Fixture f;
        f.canvas->MoveTo(from.x(), from.y());
        f.canvas->LineTo(to.x(), to.y());
        QCOMPARE(f.at(from.x(), from.y()), Red);
        QCOMPARE(f.at(to.x(), to.y()), Black);
        const int length = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        QCOMPARE(f.countRed(), length); // one pixel per step of the major axis
        QCOMPARE(f.canvas->PenPos(), to);
    }

    void zeroLengthLinePaintsNothing()
    {
        Fixture f;
        f.canvas->MoveTo(4, 4);
        f.canvas->LineTo(4, 4);
        QCOMPARE(f.countRed(), 0);
    }

    void dottedLinePaintsOneInThree()
    {
        Fixture f;
        f.canvas->SetPenStyle(TPenStyle::Dot);
        f.canvas->MoveTo(0, 3);
        f.canvas->LineTo(12, 3);
        for (int x = 0; x < 12; ++x)
            QCOMPARE(f.at(x, 3), x % 3 == 0 ? Red : Black);
    }

    void farAwayLineIsClippedByThePicture()
    {
        Fixture f;
        f.canvas->MoveTo(10, 15);
        f.canvas->LineTo(10, -2000000000); // straight up, far beyond the edge
        for (int y = 0; y <= 15; ++y)
            QCOMPARE(f.at(10, y), Red);
        f.canvas->MoveTo(-2000000000, 2000000000);
        f.canvas->LineTo(2000000000, -2000000000); // through the picture's corner region
        f.canvas->MoveTo(2100000000, 5);
        f.canvas->LineTo(-2100000000, 5);
        for (int x = 0; x < 40; ++x)
            QCOMPARE(f.at(x, 5), Red);
    }

    // Lines from far outside cross the picture on the pixels of the whole
    // line: the first visible step is found without walking to it.
    void farLineKeepsItsSlope_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // Column x is painted in row (x + shift) * rise / run, rounded half up.
        QTest::addColumn<int>("rise");
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("shift");
        QTest::newRow("diagonal across the whole int range")
            << QPoint(-2147483647 - 1, -2147483647 - 1) << QPoint(2147483647, 2147483647) << 1 << 1 << 0;
        QTest::newRow("half slope") << QPoint(-2000000000, -1000000000) << QPoint(2000000000, 1000000000) << 1 << 2
                                    << 0;
        QTest::newRow("half slope, odd start")
            << QPoint(-2000000001, -1000000000) << QPoint(1999999999, 1000000000) << 1 << 2 << 1;
    }
    void farLineKeepsItsSlope()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, rise);
        QFETCH(int, run);
        QFETCH(int, shift);
        Fixture f;
        f.canvas->MoveTo(from.x(), from.y());
        f.canvas->LineTo(to.x(), to.y());
        int inside = 0;
        for (int x = 0; x < 40; ++x) {
            const int y = (2 * (x + shift) * rise + run) / (2 * run);
            if (y < 30) {
                QVERIFY2(f.at(x, y) == Red, qPrintable(QStringLiteral("x %1 y %2").arg(x).arg(y)));
                ++inside;
            }
        }
        QCOMPARE(f.countRed(), inside);
    }

    void fillRectExcludesRightAndBottom()
    {
        Fixture f;
        f.canvas->SetBrushColor(Qt::red);
        f.canvas->FillRect(5, 6, 8, 9);
        QCOMPARE(f.countRed(), 9);
        QCOMPARE(f.at(7, 8), Red);
        QCOMPARE(f.at(8, 8), Black);
        QCOMPARE(f.at(7, 9), Black);
    }

    void textIsDrawnOnOpaqueBrushCell()
    {
        Fixture f;
        f.canvas->MoveTo(0, 12);
        f.canvas->LineTo(40, 12); // a line that the text cell must blank
        f.canvas->SetBrushColor(QColor(0, 0, 255));
        f.canvas->SetFontColor(Qt::white);
        const QString text = QStringLiteral("8");
        f.canvas->TextOut(3, 4, text);
        const int w = f.canvas->TextWidth(text), h = f.canvas->TextHeight(text);
        QVERIFY(w > 0 && h > 0);
        const QImage& p = f.image.Picture();
        QCOMPARE(p.pixel(3, 4), qRgb(0, 0, 255)); // top-left of the cell
        QCOMPARE(p.pixel(3 + w - 1, 4 + h - 1), qRgb(0, 0, 255));
        QCOMPARE(p.pixel(3 + w, 12), Red); // right of the cell: line intact
        QCOMPARE(p.pixel(2, 4), Black);    // left of the cell untouched
        bool anyWhite = false;
        for (int y = 4; y < 4 + h; ++y)
            for (int x = 3; x < 3 + w; ++x)
                anyWhite |= qRed(p.pixel(x, y)) > 200 && qBlue(p.pixel(x, y)) > 200 && qGreen(p.pixel(x, y)) > 200;
        QVERIFY(anyWhite);
    }

    void linesAndTextInterleave()
    {
        Fixture f;
        f.canvas->SetFontColor(Qt::white);
        f.canvas->TextOut(0, 0, QStringLiteral("1"));
        f.canvas->MoveTo(0, 25);
        f.canvas->LineTo(30, 25);
        f.canvas->TextOut(20, 0, QStringLiteral("2"));
        QCOMPARE(f.at(29, 25), Red);
        QImage copy = f.image.Picture(); // a copy must not see later drawing
        f.canvas->MoveTo(0, 27);
        f.canvas->LineTo(30, 27);
        QCOMPARE(copy.pixel(5, 27), Black);
        QCOMPARE(f.at(5, 27), Red);
    }

    // A snapshot puts back the pixels and the drawing state as they were,
    // text still being drawn included, and a copy taken of the picture in
    // between keeps what it saw.
    void restoredSnapshotEqualsTheSavedPicture()
    {
        Fixture f;
        f.canvas->SetFontColor(Qt::white);
        f.canvas->TextOut(2, 2, QStringLiteral("42"));
        f.canvas->SetPenStyle(TPenStyle::Dot);
        f.canvas->MoveTo(3, 20);
        TCanvasSnapshot snapshot;
        f.canvas->Save(snapshot);
        const QImage saved = f.image.Picture().copy();
        const QImage copyBefore = f.image.Picture();

        f.canvas->SetBrushColor(Qt::blue);
        f.canvas->FillRect(0, 0, 40, 30);
        f.canvas->SetPenColor(Qt::green);
        f.canvas->SetPenStyle(TPenStyle::Solid);
        f.canvas->SetFontColor(Qt::red);
        f.canvas->MoveTo(0, 0);
        QVERIFY(f.canvas->Restore(snapshot));

        QCOMPARE(f.image.Picture(), saved);
        QCOMPARE(copyBefore, saved);
        QCOMPARE(f.canvas->PenColor(), QColor(Qt::red));
        QCOMPARE(f.canvas->PenStyle(), TPenStyle::Dot);
        QCOMPARE(f.canvas->BrushColor(), QColor(Qt::black));
        QCOMPARE(f.canvas->FontColor(), QColor(Qt::white));
        QCOMPARE(f.canvas->PenPos(), QPoint(3, 20));
        // Saved again into the same snapshot: its memory is reused.
        f.canvas->LineTo(30, 20);
        f.canvas->Save(snapshot);
        QVERIFY(f.canvas->Restore(snapshot));
        QCOMPARE(f.at(27, 20), Red);
    }

    // The written area is what a redraw copies back from its snapshot and
    // what the control compares with the screen: every pixel drawn lies in
    // it. Lines keep it to the rows they cross in each column.
    void writtenAreaHoldsEveryPixelDrawn_data()
    {
        QTest::addColumn<TDrawing>("drawing");
        QTest::addColumn<int>("most"); // pixels the area may hold; -1: all of them
        QTest::newRow("nothing") << TDrawing([](TCanvas&) {}) << 0;
        QTest::newRow("a dot") << TDrawing([](TCanvas& c) { Polyline(c, {{5, 5}, {6, 5}}); }) << 2;
        QTest::newRow("a steep line") << TDrawing([](TCanvas& c) { Polyline(c, {{3, 1}, {5, 28}}); }) << 3 * 28;
        QTest::newRow("a trace of a spectrum") << TDrawing([](TCanvas& c) {
            Polyline(c, {{0, 29}, {3, 29}, {4, 5}, {5, 29}, {20, 28}, {21, 12}, {22, 28}, {39, 29}});
        }) << 240; // a fifth of the picture; its bounding rectangle holds 1000
        QTest::newRow("a dotted line") << TDrawing([](TCanvas& c) {
            c.SetPenStyle(TPenStyle::Dot);
            Polyline(c, {{1, 2}, {30, 9}});
        }) << 30 * 8;
        QTest::newRow("a line from far outside") << TDrawing([](TCanvas& c) {
            Polyline(c, {{-2000000000, -1000000000}, {20, 10}});
        }) << 21 * 11;
        QTest::newRow("a line passing above") << TDrawing([](TCanvas& c) { Polyline(c, {{-5, -3}, {50, -1}}); }) << 0;
        QTest::newRow("a fill") << TDrawing([](TCanvas& c) {
            c.SetBrushColor(Qt::red);
            c.FillRect(2, 3, 10, 8);
        }) << 8 * 5;
        QTest::newRow("a fill of the whole picture") << TDrawing([](TCanvas& c) {
            c.SetBrushColor(Qt::red);
            c.FillRect(-5, -5, 50, 50);
        }) << -1;
        QTest::newRow("text") << TDrawing([](TCanvas& c) {
            c.SetFontColor(Qt::white);
            c.TextOut(30, 20, QStringLiteral("Wg"));
        }) << -1;
    }
    void writtenAreaHoldsEveryPixelDrawn()
    {
        QFETCH(TDrawing, drawing);
        QFETCH(int, most);
        Fixture f;
        QVERIFY(f.canvas->Written().Whole()); // a fresh canvas: nothing is known
        f.canvas->ForgetWritten();
        const QImage before = f.image.Picture().copy();
        drawing(*f.canvas);
        const QImage& after = f.image.Picture();
        QCOMPARE(f.canvas->Written().Whole(), most < 0);
        if (most < 0)
            return;
        const std::vector<std::vector<bool>> written = f.written();
        int held = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                held += written[std::size_t(y)][std::size_t(x)];
                if (after.pixel(x, y) != before.pixel(x, y))
                    QVERIFY2(written[std::size_t(y)][std::size_t(x)],
                             qPrintable(QStringLiteral("x %1 y %2").arg(x).arg(y)));
            }
        }
        QVERIFY2(held <= most, qPrintable(QString::number(held)));
    }

    // Restoring a snapshot puts the picture back exactly as saved, round
    // after round; the restoring counts as written, since the screen still
    // shows what it took away.
    void restoreCopiesBackWhatWasWritten_data() { writtenAreaHoldsEveryPixelDrawn_data(); }
    void restoreCopiesBackWhatWasWritten()
    {
        QFETCH(TDrawing, drawing);
        Fixture f;
        f.canvas->SetFontColor(Qt::white);
        f.canvas->TextOut(1, 1, QStringLiteral("10"));
        Polyline(*f.canvas, {{0, 20}, {40, 20}});
        TCanvasSnapshot snapshot;
        f.canvas->Save(snapshot);
        const QImage saved = f.image.Picture().copy();
        for (int round = 0; round < 3; ++round) {
            drawing(*f.canvas);
            Polyline(*f.canvas, {{round, 29}, {20, 2 + round}, {39, 29}}); // a new trace every round
            const QImage drawn = f.image.Picture().copy();
            f.canvas->ForgetWritten();
            QVERIFY(f.canvas->Restore(snapshot));
            QCOMPARE(f.image.Picture(), saved);
            const std::vector<std::vector<bool>> written = f.written();
            for (int y = 0; y < 30 && !written.empty(); ++y)
                for (int x = 0; x < 40; ++x)
                    if (drawn.pixel(x, y) != saved.pixel(x, y))
                        QVERIFY(written[std::size_t(y)][std::size_t(x)]);
        }
    }

    // With another snapshot saved or restored in between, and from a copy,
    // each restore puts back its own snapshot's picture.
    void restoreAfterAnotherSnapshotPutsBackAll()
    {
        Fixture f;
        TCanvasSnapshot first, second;
        f.canvas->Save(first);
        const QImage blank = f.image.Picture().copy();
        Polyline(*f.canvas, {{0, 10}, {40, 10}});
        f.canvas->Save(second);
        const QImage lined = f.image.Picture().copy();
        Polyline(*f.canvas, {{0, 20}, {40, 20}});
        QVERIFY(f.canvas->Restore(first));
        QCOMPARE(f.image.Picture(), blank);
        Polyline(*f.canvas, {{5, 0}, {5, 30}});
        QVERIFY(f.canvas->Restore(second));
        QCOMPARE(f.image.Picture(), lined);
        const TCanvasSnapshot copy = first; // a copy stands for the same pixels
        Polyline(*f.canvas, {{7, 0}, {7, 30}});
        QVERIFY(f.canvas->Restore(copy));
        QCOMPARE(f.image.Picture(), blank);
        Polyline(*f.canvas, {{9, 0}, {9, 30}});
        QVERIFY(f.canvas->Restore(first));
        QCOMPARE(f.image.Picture(), blank);
    }

    void snapshotOfAnotherSizeIsRefused()
    {
        Fixture f;
        TCanvasSnapshot snapshot;
        f.canvas->Save(snapshot);
        f.image.DiscardPicture();
        f.image.resize(41, 30);
        TCanvas& larger = f.image.Canvas();
        larger.SetPenColor(Qt::red);
        const QImage before = f.image.Picture().copy();
        QVERIFY(!larger.Restore(snapshot));
        QCOMPARE(f.image.Picture(), before);
        QCOMPARE(larger.PenColor(), QColor(Qt::red));
    }

    void hintIsTooltipOnlyWhileShown()
    {
        TImage image;
        image.SetHint(QStringLiteral("X= 1"));
        QVERIFY(image.toolTip().isEmpty());
        image.SetShowHint(true);
        QCOMPARE(image.toolTip(), QStringLiteral("X= 1"));
    }
};

QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
