#include "WaveGraph/WaveGraph.h"
#include "testsupport/WavFixture.h"

#include "base/Nearest.h"
#include "canvas/Canvas.h"
#include "desktop/MessageBox.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb Gray = qRgb(128, 128, 128);
const QRgb Lime = qRgb(0, 255, 0);
const QColor Silver(192, 192, 192);
const QColor White(255, 255, 255);

// Text extents in the canvas font, measured as the view measures them.
QSize textSize(const QString& text)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(scratch);
    return {canvas.TextWidth(text), canvas.TextHeight(text)};
}

// Whether `text` is drawn with its top-left corner at (x, y) in `colour` on
// black: its cell matches a reference drawing of the text pixel for pixel,
// outside `covered` (a cell drawn on top of it later).
bool textAt(const QImage& picture, int x, int y, const QString& text, const QColor& colour, const QRect& covered = {})
{
    QImage reference(picture.size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    {
        TCanvas canvas(reference);
        canvas.SetBrushColor(Qt::black);
        canvas.SetFontColor(colour);
        canvas.TextOut(x, y, text);
    }
    const QRect cell = QRect(QPoint(x, y), textSize(text)) & picture.rect();
    if (cell.isEmpty())
        return false;
    for (int py = cell.top(); py <= cell.bottom(); ++py)
        for (int px = cell.left(); px <= cell.right(); ++px)
            if (!covered.contains(px, py) && picture.pixel(px, py) != reference.pixel(px, py))
                return false;
    return true;
}

// A view with its geometry as the last Redraw left it, and the positions
// the drawing rules give for it.
struct View
{
    TWaveGraph view;

    explicit View(QSize size = {780, 116}) { view.resize(size); }

    // A wave set directly, its storage trimmed so that a read past its end
    // is a heap overflow the sanitizer build catches.
    void setWave(std::vector<std::int32_t> samples, std::int32_t minY, std::int32_t maxY)
    {
        view.Samples = std::move(samples);
        view.Samples.shrink_to_fit();
        view.SampleCount = std::int32_t(view.Samples.size());
        view.MinY = minY;
        view.MaxY = maxY;
    }

    const QImage& redraw()
    {
        view.Redraw();
        return picture();
    }
    const QImage& picture() { return view.Picture(); }
    QRgb at(int x, int y) { return picture().pixel(x, y); }

    int L() const { return view.LeftMargin; }
    int T() const { return view.TopMargin; }
    int W() const { return view.width(); }
    int H() const { return view.height(); }
    int right() const { return W() - view.RightMargin; }
    int bottom() const { return H() - view.BottomMargin; }
    int PW() const { return right() - L(); }
    int PH() const { return bottom() - T(); }

    int tickX(int m) const { return L() + Nearest(m * (PW() / 8.0L)); }
    int labelY() const { return bottom() + 4; }
    int x(long long i) const { return L() + Nearest(i / (long double)view.VisibleCount * PW()); }
    int y(std::int32_t s) const
    {
        return bottom() - Nearest((s - (long double)view.MinY) / ((long double)view.MaxY - view.MinY) * PH());
    }
    QRect unitCell() const
    {
        const QSize size = textSize(QStringLiteral("[ms]"));
        return {QPoint(W() - size.width() - 4, bottom() - 10), size};
    }

    void verifyLabels(const QList<int>& labels)
    {
        for (int m = 0; m <= 8; ++m)
            QVERIFY2(textAt(picture(), tickX(m) - 4, labelY(), QString::number(labels[m]), White, unitCell()),
                     qPrintable(QStringLiteral("label %1 should read %2").arg(m).arg(labels[m])));
    }

    // Columns holding a lime pixel, as [first, last + 1); empty when none.
    std::pair<int, int> limeColumns()
    {
        int first = -1, last = -2;
        for (int px = 0; px < W(); ++px)
            for (int py = 0; py < H(); ++py)
                if (at(px, py) == Lime) {
                    if (first < 0)
                        first = px;
                    last = px;
                    break;
                }
        return {first < 0 ? 0 : first, first < 0 ? 0 : last + 1};
    }
};

std::vector<std::int32_t> constantWave(int count, std::int32_t value)
{
    return std::vector<std::int32_t>(std::size_t(count), value);
}

} // namespace

class WaveViewTest : public QObject
{
    Q_OBJECT
private slots:
    void constructionState()
    {
        TWaveGraph view;
        QCOMPARE(view.size(), QSize(512, 120));
        QCOMPARE(view.SampleCount, 512);
        QCOMPARE(view.VisibleCount, 512);
        QCOMPARE(view.FirstSample, 0);
        QCOMPARE(view.Zoom(), 1.0);
        QCOMPARE(view.Przesuniecie(), 0.0);
        QCOMPARE(view.MinY, 0);
        QCOMPARE(view.MaxY, 0);
        QCOMPARE(view.TimeStep, 1000.0 / 11025);
        QCOMPARE(view.DivisionsX, 8);
        QCOMPARE(view.WaveColor, QColor(0, 255, 0));
        QCOMPARE(view.UnitX, QStringLiteral("[ms]"));
        QVERIFY(view.Samples.empty());
        QVERIFY(view.RiffHeader.Bytes == TRiffHeader().Bytes);
        QCOMPARE(view.property("Zoom").toDouble(), 1.0); // published for the window description
    }

    // Nothing loaded: the frame, a 512-sample time axis at 11 025 samples
    // per second, the unit label and a flat line through the middle.
    void emptyViewPicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("construction size") << QSize(512, 120);
        QTest::newRow("main window") << QSize(780, 116);
        QTest::newRow("narrow") << QSize(200, 60);
    }
    void emptyViewPicture()
    {
        QFETCH(QSize, size);
        View v(size);
        const QImage& p = v.redraw();
        QCOMPARE(p.size(), size);

        QCOMPARE(v.L(), 5);
        QCOMPARE(v.T(), 8);
        QCOMPARE(v.view.RightMargin, textSize(QStringLiteral("46.4")).width() - 10);
        QCOMPARE(v.view.BottomMargin, textSize(QStringLiteral("0")).height() + 5);

        QCOMPARE(v.at(0, 0), Black);
        QCOMPARE(v.at(v.W() - 1, 0), Black);
        QCOMPARE(v.at(0, v.H() - 1), Black);

        // Frame: each edge omits its end pixel, the right edge closes the
        // top; the unit label's cell blanks what lies under it.
        QCOMPARE(v.at(v.L(), v.T()), Gray);
        QCOMPARE(v.at(v.right() - 1, v.T()), Gray);
        QCOMPARE(v.at(v.right(), v.T()), Gray);
        QCOMPARE(v.at(v.L(), v.bottom() - 1), Gray);
        QCOMPARE(v.at(v.right(), v.unitCell().top() - 1), Gray);
        QVERIFY(v.unitCell().contains(v.right(), v.bottom()));

        // Ticks cross the bottom edge, from 2 above to 2 below it.
        for (int m = 0; m <= 8; ++m) {
            for (int dy = -2; dy <= 3; ++dy)
                if (!v.unitCell().contains(v.tickX(m), v.bottom() + dy))
                    QCOMPARE(v.at(v.tickX(m), v.bottom() + dy), dy < 3 ? Gray : Black);
        }
        v.verifyLabels({0, 6, 12, 17, 23, 29, 35, 41, 46});
        QVERIFY(textAt(p, v.unitCell().x(), v.unitCell().y(), QStringLiteral("[ms]"), Silver));

        // The flat line, and no dotted zero line.
        const int middle = v.T() + v.PH() / 2;
        for (int px = v.L(); px < v.right(); ++px)
            QCOMPARE(v.at(px, middle), Lime);
        QCOMPARE(v.at(v.right(), middle), Gray);
        for (int py = v.T() + 1; py < v.bottom() - 2; ++py)
            for (int px = v.L() + 1; px < v.right(); ++px)
                if (py != middle && !v.unitCell().contains(px, py))
                    QCOMPARE(v.at(px, py), Black);
    }

    void viewWithoutAreaDrawsNothing()
    {
        View v(QSize(0, 0));
        v.setWave(constantWave(512, 1000), -32767, 32767);
        QVERIFY(v.redraw().isNull());
        v.view.resize(3, 2); // smaller than the margins
        QCOMPARE(v.redraw().size(), QSize(3, 2));
    }

    void timeLabels_data()
    {
        QTest::addColumn<int>("firstSample");
        QTest::addColumn<QList<int>>("labels");
        QTest::newRow("from the start") << 0 << QList<int>{0, 4, 8, 12, 16, 20, 24, 28, 32};
        QTest::newRow("from 10 ms") << 160 << QList<int>{10, 14, 18, 22, 26, 30, 34, 38, 42};
    }
    void timeLabels()
    {
        QFETCH(int, firstSample);
        QFETCH(QList<int>, labels);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("16000-1-16.wav"));
        QVERIFY(TWavFixture().data(Pcm16(std::vector<int>(800, 0))).WriteTo(path));
        View v;
        QVERIFY(v.view.LoadFromFile(path));
        v.view.FirstSample = firstSample;
        v.redraw();
        QCOMPARE(v.view.RightMargin, textSize(QStringLiteral("50.0")).width() - 10); // 800 samples of 1/16 ms
        v.verifyLabels(labels);
    }

    // A value maps to bottom - nearest((value - MinY) / (MaxY - MinY) * PH).
    void sampleRows_data()
    {
        QTest::addColumn<int>("minY");
        QTest::addColumn<int>("maxY");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("height"); // fraction of the plot height above the bottom edge
        QTest::newRow("16 bits, MaxY on the top edge") << -32767 << 32767 << 32767 << 1.0;
        QTest::newRow("16 bits, MinY on the bottom edge") << -32767 << 32767 << -32767 << 0.0;
        QTest::newRow("16 bits, -32768 on the bottom edge") << -32767 << 32767 << -32768 << 0.0;
        QTest::newRow("16 bits, 16384") << -32767 << 32767 << 16384 << 49151.0 / 65534;
        QTest::newRow("8 bits, MaxY on the top edge") << -127 << 127 << 127 << 1.0;
        QTest::newRow("8 bits, MinY on the bottom edge") << -127 << 127 << -127 << 0.0;
        QTest::newRow("8 bits, 128 above MaxY") << -127 << 127 << 128 << 255.0 / 254;
    }
    void sampleRows()
    {
        QFETCH(int, minY);
        QFETCH(int, maxY);
        QFETCH(int, value);
        QFETCH(double, height);
        View v;
        std::vector<std::int32_t> wave = constantWave(512, 0);
        wave[100] = value;
        v.setWave(wave, minY, maxY);
        v.redraw();
        const int row = v.bottom() - Nearest(height * v.PH());
        QCOMPARE(v.at(v.x(100), row), Lime);
        if (height == 1.0)
            QCOMPARE(row, v.T());
        if (height == 0.0)
            QCOMPARE(row, v.bottom());
    }

    // The quotient is formed before the product: with a plot 77 pixels high
    // the value -9362 lies exactly 27.5 rows up, but 23405 / 65534 * 77 in
    // extended precision comes out just below the half, so it is drawn 27
    // rows up (multiplying first would give 28).
    void sampleRowDividesFirst()
    {
        const int plotHeight = 77;
        View v(QSize(780, plotHeight + 8 + textSize(QStringLiteral("0")).height() + 5));
        v.setWave(constantWave(512, -9362), -32767, 32767);
        v.redraw();
        QCOMPARE(v.PH(), plotHeight);
        QCOMPARE(v.at(v.x(100), v.bottom() - 27), Lime);
        QCOMPARE(v.at(v.x(100), v.bottom() - 28), Black);
    }

    // The zero line is dotted (one pixel on, two off) at the row of value 0.
    void zeroLine_data()
    {
        QTest::addColumn<int>("minY");
        QTest::addColumn<int>("maxY");
        QTest::newRow("16 bits") << -32767 << 32767;
        QTest::newRow("8 bits") << -127 << 127;
    }
    void zeroLine()
    {
        QFETCH(int, minY);
        QFETCH(int, maxY);
        View v;
        v.setWave(constantWave(512, maxY), minY, maxY); // the wave runs along the top edge
        v.redraw();
        const int zero = v.bottom() - Nearest(v.PH() / 2.0L);
        for (int px = v.L(); px < v.right(); ++px)
            QCOMPARE(v.at(px, zero), (px - v.L()) % 3 == 0 ? Gray : Black);
        for (int py = v.T() + 1; py < v.bottom() - 2; ++py)
            if (py != zero)
                for (int px = v.L() + 1; px < v.right(); ++px)
                    if (!v.unitCell().contains(px, py))
                        QCOMPARE(v.at(px, py), Black);
    }

    // The polyline passes through every shown sample, column x(i) for
    // sample i, starting at the left edge; the last sample, one interval
    // short of the right edge, is its end point and is not painted.
    void polylineThroughTheSamples()
    {
        View v;
        std::vector<std::int32_t> wave(512);
        for (int i = 0; i < 512; ++i)
            wave[std::size_t(i)] = std::int32_t(std::lround(30000 * std::sin(i * 2 * M_PI / 64)));
        wave[64] = -32767; // on the bottom edge at the first inner tick
        v.setWave(wave, -32767, 32767);
        v.redraw();
        QCOMPARE(v.x(0), v.L());
        QCOMPARE(v.x(64), v.tickX(1));
        for (int i = 0; i < 511; ++i)
            QVERIFY2(v.at(v.x(i), v.y(wave[std::size_t(i)])) == Lime, qPrintable(QString::number(i)));
        QCOMPARE(v.at(v.x(511), v.y(wave[511])), Black);
        QCOMPARE(v.limeColumns().first, v.L());
        QVERIFY(v.limeColumns().second <= v.x(511) + 1);
        QCOMPARE(v.at(v.tickX(1), v.bottom()), Lime); // the wave lies on top of the axes
    }

    // Only window positions whose sample exists are drawn: a short wave, a
    // window before the start or past the end reads nothing outside Samples.
    void windowOutsideTheSamples_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstSample");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("firstDrawn"); // window positions drawn, -1: none
        QTest::addColumn<int>("lastDrawn");
        constexpr int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
        QTest::newRow("shorter than the window") << 100 << 0 << 1.0 << 0 << 99;
        QTest::newRow("short, scrolled before the start") << 100 << -412 << 1.0 << 412 << 511;
        QTest::newRow("before the start") << 512 << -50 << 1.0 << 50 << 511;
        QTest::newRow("past the last full window") << 512 << 400 << 1.0 << 0 << 111;
        QTest::newRow("at the end") << 512 << 512 << 1.0 << -1 << -1;
        QTest::newRow("far past the end") << 512 << Max << 1.0 << -1 << -1;
        QTest::newRow("far before the start") << 512 << Min << 1.0 << -1 << -1;
        QTest::newRow("no samples") << 0 << 0 << 1.0 << -1 << -1;
        QTest::newRow("one sample") << 1 << 0 << 1.0 << -1 << -1;
        QTest::newRow("window of no samples") << 512 << 0 << 2000.0 << -1 << -1;
    }
    void windowOutsideTheSamples()
    {
        QFETCH(int, count);
        QFETCH(int, firstSample);
        QFETCH(double, zoom);
        QFETCH(int, firstDrawn);
        QFETCH(int, lastDrawn);
        View v;
        v.setWave(constantWave(count, 1000), -32767, 32767);
        v.view.SetZoom(zoom);
        v.view.FirstSample = firstSample;
        v.redraw();
        const auto expected = firstDrawn < 0 ? std::make_pair(0, 0) : std::make_pair(v.x(firstDrawn), v.x(lastDrawn));
        QCOMPARE(v.limeColumns(), expected);
        if (firstDrawn >= 0)
            QCOMPARE(v.at(v.x(firstDrawn), v.y(1000)), Lime);
    }

    void scroll_data()
    {
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("firstSample");
        QTest::newRow("playback at a quarter") << 10000 << 0.25 * (10000 - 512) / 10000 << 2372;
        QTest::newRow("2.5 s of a 10 s file") << 160000 << 0.25 * 159488 / 160000 << 39872;
        QTest::newRow("half rounds to even") << 5 << 0.5 << 2;
        QTest::newRow("no bound below") << 100 << -0.5 << -50;
        QTest::newRow("no bound above") << 100 << 3.0 << 300;
    }
    void scroll()
    {
        QFETCH(int, sampleCount);
        QFETCH(double, offset);
        QFETCH(int, firstSample);
        TWaveGraph view;
        view.SampleCount = sampleCount;
        view.SetPrzesuniecie(offset);
        QCOMPARE(view.FirstSample, firstSample);
        QCOMPARE(view.Przesuniecie(), offset);
        QCOMPARE(view.VisibleCount, 512);
    }

    void zoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("firstBefore");
        QTest::addColumn<int>("visibleCount");
        QTest::addColumn<int>("firstAfter");
        QTest::newRow("1, pulled back to the last full window") << 1.0 << 9900 << 512 << 9488;
        QTest::newRow("1, inside") << 1.0 << 100 << 512 << 100;
        QTest::newRow("2") << 2.0 << 9900 << 256 << 9744;
        QTest::newRow("0.5") << 0.5 << 0 << 1024 << 0;
        QTest::newRow("3") << 3.0 << 9829 << 171 << 9829;
        QTest::newRow("3, one past") << 3.0 << 9830 << 171 << 9829;
    }
    void zoom()
    {
        QFETCH(double, zoom);
        QFETCH(int, firstBefore);
        QFETCH(int, visibleCount);
        QFETCH(int, firstAfter);
        TWaveGraph view;
        view.SampleCount = 10000;
        view.FirstSample = firstBefore;
        view.SetZoom(zoom);
        QCOMPARE(view.Zoom(), zoom);
        QCOMPARE(view.VisibleCount, visibleCount);
        QCOMPARE(view.FirstSample, firstAfter);
    }

    void zoomHasNoLowerBoundForShortWaves()
    {
        TWaveGraph view;
        view.SampleCount = 100;
        view.SetZoom(1);
        QCOMPARE(view.FirstSample, 100 - 512);
    }

    void zoomThatIsNoMagnificationIsIgnored_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("0") << 0.0;
        QTest::newRow("negative") << -1.0;
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void zoomThatIsNoMagnificationIsIgnored()
    {
        QFETCH(double, zoom);
        TWaveGraph view;
        view.SampleCount = 10000;
        view.SetZoom(2);
        view.FirstSample = 9900;
        view.SetZoom(zoom);
        QCOMPARE(view.Zoom(), 2.0);
        QCOMPARE(view.VisibleCount, 256);
        QCOMPARE(view.FirstSample, 9900);
    }

    void writesDoNotRepaint()
    {
        View v;
        v.setWave(constantWave(10000, 1000), -32767, 32767);
        const QImage before = v.redraw().copy();
        v.view.SetPrzesuniecie(0.5);
        v.view.SetZoom(2);
        QCOMPARE(v.picture(), before);
        QVERIFY(v.redraw() != before); // the labels moved
    }

    // A refused stereo file leaves nothing to draw: the flat line, with
    // times from the refused file's rate and the unchanged first sample.
    void refusedFileShowsTheFlatLine()
    {
        QTemporaryDir dir;
        const QString mono = dir.filePath(QStringLiteral("16000-1-16.wav"));
        const QString stereo = dir.filePath(QStringLiteral("22050-2-16.wav"));
        QVERIFY(TWavFixture().data(Pcm16(std::vector<int>(1000, 5000))).WriteTo(mono));
        QVERIFY(TWavFixture().channels(2).rate(22050).data(Pcm16(std::vector<int>(1000, 5000))).WriteTo(stereo));
        SetMessageBoxSink([](const QString&, const QString&, TMessageIcon) {});
        View v;
        QVERIFY(v.view.LoadFromFile(mono));
        v.view.FirstSample = 100;
        QVERIFY(!v.view.LoadFromFile(stereo));
        SetMessageBoxSink({});
        v.redraw();
        QCOMPARE(v.view.RightMargin, textSize(QStringLiteral("0.0")).width() - 10); // 1 sample of 0.045 ms
        v.verifyLabels({5, 7, 10, 13, 16, 19, 22, 25, 28});
        const int middle = v.T() + v.PH() / 2;
        QCOMPARE(v.limeColumns(), std::make_pair(v.L(), v.right()));
        QCOMPARE(v.at(v.L(), middle), Lime);
    }

    void widerViewSpreadsTheAxis()
    {
        View v;
        v.setWave(constantWave(512, 1000), -32767, 32767);
        v.redraw();
        const int oldLastTick = v.tickX(8);
        v.view.resize(1000, 116);
        const QImage& p = v.redraw();
        QCOMPARE(p.size(), QSize(1000, 116));
        QVERIFY(v.tickX(8) > oldLastTick);
        for (int m = 0; m < 8; ++m) // the last tick lies under the unit label
            QCOMPARE(v.at(v.tickX(m), v.bottom() + 2), Gray);
        QCOMPARE(v.at(oldLastTick, v.bottom() + 2), Black);
        QCOMPARE(v.limeColumns(), std::make_pair(v.L(), v.x(511)));
        QVERIFY(textAt(p, v.unitCell().x(), v.unitCell().y(), QStringLiteral("[ms]"), Silver));
    }
};

QTEST_MAIN(WaveViewTest)
#include "tst_waveview.moc"
