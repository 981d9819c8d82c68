#include "Ltas/FileName.h"

#include <QTest>

// File names carried as their bytes: every byte string comes back as it
// was, and a name that is UTF-8 reads as its characters.
class TestFileName : public QObject
{
    Q_OBJECT
private slots:
    void bytesComeBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("plain") << QByteArray("take1.wav") << true;
        QTest::newRow("Polish in UTF-8") << QByteArray("nagranie\xc5\x82.wav") << true;
        QTest::newRow("Polish in Latin-2") << QByteArray("nagranie\xb3.wav") << false;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf"
                                                      "b.wav")
                                        << false;
        QTest::newRow("a surrogate written as UTF-8") << QByteArray("\xed\xa0\x80.wav") << false;
        // U+10080: its second UTF-16 half, U+DC80, is where bytes are carried.
        QTest::newRow("beyond the BMP") << QByteArray("\xf0\x90\x82\x80.wav") << true;
        QTest::newRow("cut at the end") << QByteArray("euro\xe2\x82") << false;
        QTest::newRow("every high byte") << [] {
            QByteArray all;
            for (int b = 0x80; b <= 0xFF; ++b)
                all.append(char(b));
            return all;
        }() << false;
    }
    void bytesComeBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        const QString name = FileName::FromBytes(bytes);
        QCOMPARE(FileName::Bytes(name), bytes);
        QCOMPARE(FileName::Path(name).string(), bytes.toStdString());
        if (utf8)
            QCOMPARE(name, QString::fromUtf8(bytes));
        else
            QVERIFY(name != QString::fromUtf8(bytes));
    }
};

QTEST_GUILESS_MAIN(TestFileName)
#include "tst_filename.moc"
