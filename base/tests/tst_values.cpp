/*
 * Checks Nearest and FormatValue against tables of exact results. Qt Test runs a function once per
 * row of its namesake ending in _data, and QFETCH finds columns by name, so names and types must
 * match those in addColumn. The text tables rely on the process-wide default locale being C.
 */
#include "base/FormatValue.h"
#include "base/Nearest.h"

#include <QLocale>
#include <QtTest>

#include <limits>

// Rounding and value text: the two rules every drawn number goes through.
class ValuesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void nearestHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("-3.5") << -3.5 << -4;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("2.4999") << 2.4999 << 2;
        QTest::newRow("2.5001") << 2.5001 << 3;
        QTest::newRow("-7.6") << -7.6 << -8;
        // Doubles of this size still hold halves exactly, so this is a true tie and goes to the
        // even 2147483646. The tie near the bottom goes to the even -2147483648, the smallest int.
        QTest::newRow("half below the top") << 2147483646.5 << 2147483646;
        QTest::newRow("just below the top") << 2147483646.75 << std::numeric_limits<int>::max();
        QTest::newRow("half above the bottom") << -2147483647.5 << std::numeric_limits<int>::min();
        QTest::newRow("huge saturates") << 1e300 << std::numeric_limits<int>::max();
        QTest::newRow("tiny saturates") << -1e300 << std::numeric_limits<int>::min();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void nearestHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(Nearest(value), expected);
        // A double widens to long double exactly, so both overloads must agree.
        QCOMPARE(Nearest(static_cast<long double>(value)), expected);
    }

    // Catches a long double overload that narrows to double: the sum would collapse to 2.5 and
    // round to 2.
    void nearestKeepsExtendedPrecision()
    {
        // 2.5 + 2^-62 is above the half only in extended precision.
        QCOMPARE(Nearest(2.5L + 0x1p-62L), 3);
    }

    void formatValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("2500") << 2500.0 << 2 << "2500.00";
        QTest::newRow("10000") << 10000.0 << 2 << "10000.00";
        QTest::newRow("five significant") << 1234.567 << 2 << "1234.60";
        QTest::newRow("negative") << -3.25 << 2 << "-3.25";
        QTest::newRow("scientific") << 123456.0 << 2 << "1.2346E5";
        QTest::newRow("scientific no zeros") << 100000.0 << 2 << "1E5";
        // The notation has to follow the rounded value: at five digits 99999.6 becomes 100000 and
        // turns scientific, while 9999.996 becomes 10000 and stays plain.
        QTest::newRow("rounds up into scientific") << 99999.6 << 2 << "1E5";
        QTest::newRow("rounds up to 10000") << 9999.996 << 2 << "10000.00";
        QTest::newRow("negative scientific") << -2.5e7 << 2 << "-2.5E7";
        // Rounds to zero at two decimals, and the minus sign must go with it.
        QTest::newRow("small negative is zero") << -0.001 << 2 << "0.00";
        QTest::newRow("one decimal") << 46.439909 << 1 << "46.4";
        QTest::newRow("one decimal long") << 3600000.0 << 1 << "3.6E6";
    }
    void formatValue()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(FormatValue(value, decimals), expected);
    }

    void formatValueUsesLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        QCOMPARE(FormatValue(1234.567), QStringLiteral("1234,60"));
        QCOMPARE(FormatValue(123456.0), QStringLiteral("1,2346E5"));
        QLocale::setDefault(QLocale::c());
    }
};

// Creates only a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(ValuesTest)
#include "tst_values.moc"
