/*
 * Checks the glyph functions on small images built in memory, pixel by pixel. The tests paint a
 * known background and a few marked pixels, turn the resulting pixmap back into an image and read
 * its alpha and colours. One data-driven test covers the colour key, and the others cover which
 * corner supplies it, null input and the edge around dark pixels.
 */
#include "desktop/Glyph.h"

#include <QtTest>

#include <cstdlib>

class GlyphTest : public QObject
{
    Q_OBJECT
private slots:
    // Every pixel of the lower-left pixel's colour becomes transparent,
    // whatever that colour is; all others keep their colour and are opaque.
    void lowerLeftColourIsTransparent_data()
    {
        QTest::addColumn<QColor>("key");
        QTest::addColumn<QColor>("other");
        QTest::newRow("olive") << QColor(128, 128, 0) << QColor(0, 160, 0);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        // The two colours differ by one in blue, so a match with tolerance would clear the whole
        // image and fail.
        QTest::newRow("fuchsia key, near miss") << QColor(255, 0, 255) << QColor(255, 0, 254);
    }
    void lowerLeftColourIsTransparent()
    {
        QFETCH(QColor, key);
        QFETCH(QColor, other);
        QImage bitmap(16, 16, QImage::Format_RGB32);
        bitmap.fill(other);
        bitmap.setPixelColor(0, 15, key); // lower left
        bitmap.setPixelColor(5, 5, key);  // same colour inside
        bitmap.setPixelColor(15, 0, key); // and in the opposite corner

        // The pixmap's own format depends on the platform, so the pixels are brought to ARGB32
        // before they are compared.
        const QImage glyph = TransparentGlyph(bitmap).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(glyph.size(), QSize(16, 16));
        QCOMPARE(qAlpha(glyph.pixel(0, 15)), 0);
        QCOMPARE(qAlpha(glyph.pixel(5, 5)), 0);
        QCOMPARE(qAlpha(glyph.pixel(15, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(glyph.pixel(x, y)) == 255) {
                    ++opaque;
                    QCOMPARE(glyph.pixelColor(x, y), other);
                }
        // Three pixels carry the key, so 256 - 3 = 253 must remain.
        QCOMPARE(opaque, 16 * 16 - 3);
    }

    void theUpperLeftPixelDoesNotDecide()
    {
        QImage bitmap(4, 4, QImage::Format_RGB32);
        // The fill also makes the lower-left pixel red, so red must go and the lone blue pixel
        // must stay.
        bitmap.fill(Qt::red);
        bitmap.setPixelColor(0, 0, Qt::blue);
        const QImage glyph = TransparentGlyph(bitmap).toImage();
        QCOMPARE(qAlpha(glyph.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(glyph.pixel(3, 0)), 0);
    }

    void aNullBitmapGivesANullGlyph()
    {
        QVERIFY(TransparentGlyph(QImage()).isNull());
        QVERIFY(EdgedGlyph(QImage()).isNull());
    }

    // The drawing stays as it is; only the transparent pixels beside its
    // dark pixels get the light edge, those beside light ones stay clear.
    void theEdgeLiesAroundDarkPixelsOnly()
    {
        QImage bitmap(8, 8, QImage::Format_RGB32);
        bitmap.fill(QColor(128, 128, 0));
        bitmap.setPixelColor(2, 2, Qt::black);
        // Yellow has grey level 215, above the limit of 128, so it gets no edge.
        bitmap.setPixelColor(6, 6, QColor(255, 255, 0));
        const QImage glyph = EdgedGlyph(bitmap).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(glyph.pixelColor(2, 2), QColor(Qt::black));
        QCOMPARE(glyph.pixelColor(6, 6), QColor(255, 255, 0));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if ((x == 2 && y == 2) || (x == 6 && y == 6))
                    continue;
                // The 3 by 3 block around (2, 2), diagonals included; the black pixel itself was
                // skipped above.
                const bool besideDark = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
                const QColor pixel = glyph.pixelColor(x, y);
                QVERIFY2(besideDark ? pixel.alpha() > 128 && pixel.lightness() > 200 : pixel.alpha() == 0,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }
};

QTEST_MAIN(GlyphTest)
#include "tst_glyph.moc"
