#include "Spectrum/NoiseGate.h"

#include <QTest>

// The threshold candidate is the peak with a quarter of headroom, rounded
// like every conversion of the program: halves to the even neighbour.
class TestNoiseGate : public QObject
{
    Q_OBJECT
private slots:
    void candidate_data()
    {
        QTest::addColumn<double>("peak");
        QTest::addColumn<int>("expected");
        QTest::newRow("silence, the chart's widened range") << 0.001 << 0;
        QTest::newRow("2.5 rounds down to even") << 2.0 << 2;
        QTest::newRow("7.5 rounds up to even") << 6.0 << 8;
        QTest::newRow("just above a half") << 2.0000001 << 3;
        QTest::newRow("loudest 16-bit peak") << 32768.0 << 40960;
    }
    void candidate()
    {
        QFETCH(double, peak);
        QFETCH(int, expected);
        QCOMPARE(NoiseGate::Candidate(peak), expected);
    }
};

QTEST_APPLESS_MAIN(TestNoiseGate)
#include "tst_noisegate.moc"
