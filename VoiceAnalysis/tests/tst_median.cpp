#include "VoiceAnalysis/BracketedMedian.h"

#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

// The bracketed median against the plain one of the sorted values, on sets
// where the bracket holds the middle and on sets made to defeat it: ties
// across its edges, a sample that is no likeness of the set, an odd count.
namespace {

double SortedMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

std::vector<double> Normal(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(-9.0, 3.0);
    std::vector<double> values(count);
    for (double& value : values)
        value = normal(random);
    return values;
}

} // namespace

class TestMedian : public QObject
{
    Q_OBJECT
private slots:
    void equalsTheSortedMedian_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::newRow("8128 normal") << Normal(8128, 1);
        QTest::newRow("8127 normal") << Normal(8127, 2);
        QTest::newRow("few") << Normal(7, 3);
        std::vector<double> ties = Normal(8128, 4);
        for (std::size_t i = 0; i < ties.size(); i += 3)
            ties[i] = -9.0; // a third of the set on the middle's value
        QTest::newRow("ties at the middle") << ties;
        std::vector<double> twoValues(5000, 1.0);
        std::fill(twoValues.begin(), twoValues.begin() + 2500, 0.0);
        QTest::newRow("two values, the middle between them") << twoValues;
        // The sample takes every sixteenth value from the eighth: make those
        // the largest, so its middle lies far above the set's.
        std::vector<double> skewed = Normal(8128, 5);
        for (std::size_t i = 8; i < skewed.size(); i += 16)
            skewed[i] = 100.0 + double(i);
        QTest::newRow("unlike sample") << skewed;
        std::vector<double> sorted = Normal(4096, 6);
        std::sort(sorted.begin(), sorted.end());
        QTest::newRow("sorted") << sorted;
    }

    void equalsTheSortedMedian()
    {
        QFETCH(std::vector<double>, values);
        const double expected = SortedMedian(values);
        TBracketedMedian median;
        QCOMPARE(median.Of(values), expected);
        // The same object on a second, different set.
        std::vector<double> next = Normal(values.size(), 7);
        const double nextExpected = SortedMedian(next);
        QCOMPARE(median.Of(next), nextExpected);
    }
};

QTEST_GUILESS_MAIN(TestMedian)

#include "tst_median.moc"
