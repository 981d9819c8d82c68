// Value text in a process whose locale really is a comma locale, as a user
// in Poland or Germany starts the program: the environment names the locale,
// the application object applies it to the C library too, and nothing sets
// a Qt default. ctest runs this once with pl_PL.UTF-8 and once with
// de_DE.UTF-8 (see CMakeLists.txt).
#include "base/FormatValue.h"

#include <QLocale>
#include <QtTest>

#include <clocale>

class CommaLocaleValuesTest : public QObject
{
    Q_OBJECT
private slots:
    // Without the locale the C library stays at "C" and the test would prove
    // nothing; a setup test compiles both locales into the build folder.
    void processUsesACommaLocale()
    {
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QStringLiteral(","));
    }

    void formatValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // The chart's labels: two decimals.
        QTest::newRow("zero") << 0.0 << 2 << "0,00";
        QTest::newRow("2500") << 2500.0 << 2 << "2500,00";
        QTest::newRow("10000") << 10000.0 << 2 << "10000,00";
        QTest::newRow("five significant") << 1234.567 << 2 << "1234,60";
        QTest::newRow("negative") << -3.25 << 2 << "-3,25";
        QTest::newRow("small negative is zero") << -0.001 << 2 << "0,00";
        QTest::newRow("scientific") << 123456.0 << 2 << "1,2346E5";
        QTest::newRow("scientific no zeros") << 100000.0 << 2 << "1E5";
        QTest::newRow("scientific trimmed") << 120000.0 << 2 << "1,2E5";
        QTest::newRow("rounds up into scientific") << 99999.6 << 2 << "1E5";
        QTest::newRow("negative scientific") << -2.5e7 << 2 << "-2,5E7";
        // The waveform's total duration in milliseconds: one decimal.
        QTest::newRow("duration 46.4 ms") << 512 * 1000.0 / 11025 << 1 << "46,4";
        QTest::newRow("duration 99.999 s") << 99999.0 << 1 << "99999,0";
        QTest::newRow("duration 100 s") << 100000.0 << 1 << "1E5";
        QTest::newRow("duration 120 s") << 120000.0 << 1 << "1,2E5";
        QTest::newRow("duration one hour") << 3600000.0 << 1 << "3,6E6";
    }
    void formatValue()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(FormatValue(value, decimals), expected);
    }
};

QTEST_GUILESS_MAIN(CommaLocaleValuesTest)
#include "tst_values_commalocale.moc"
