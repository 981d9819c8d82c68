/*
 * Checks the live spectrum against a reference that shares no state with it. A data table gives
 * sequences of blocks, their counts and the expected answers of Update; one transform and one
 * spectrum live through a whole sequence, while the reference builds a new transform at each step,
 * so anything left over from an earlier block shows as a difference. A second test runs a
 * transform far shorter than a block.
 */
#include "FastFourier/FastFourier.h"
#include "Spectrum/LiveSpectrum.h"
#include "Spectrum/SpectrumAnalysis.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using TBlock = TLiveSpectrum::TBlock;

// A sine of `cyclesPerBlock` periods over the block. The transform is twice as long as the block,
// so the tone peaks near bin 2 * cyclesPerBlock: 64 cycles at bin 128, 65.5 at bin 131.
TBlock Tone(double cyclesPerBlock, double amplitude)
{
    TBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = qint16(
            std::lround(amplitude * std::sin(6.283185307179586 * cyclesPerBlock * double(i) / double(block.size()))));
    return block;
}

// What a fresh transform of `block` makes, and the trace of `points` points
// that the analysis step writes from it.
struct TFresh
{
    std::vector<TComplex> Output;
    std::vector<double> Trace;
};

constexpr double Untouched = -7.0; // trace[0], which nobody writes

TFresh FreshWorkingOut(const TBlock& block, int points)
{
    TFastFourier fourier;
    fourier.SetNumSamples(SpectrumAnalysis::TransformLength);
    // The rest of the input is left as SetNumSamples made it, as Update leaves it too.
    for (std::size_t i = 0; i < block.size(); ++i)
        fourier.Input[i].Re = block[i];
    fourier.Execute();
    std::vector<double> trace(std::size_t(points), Untouched);
    SpectrumAnalysis::WriteWeightedSpectrum(fourier, trace);
    return {fourier.Output, trace};
}

// Stricter than ==, which takes 0.0 and -0.0 as equal. The sizes are compared first, so memcmp
// never reads past the shorter vector. T must have no padding bytes, as they would be compared
// too.
template <typename T> bool BitwiseEqual(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

} // namespace

// Lets a test table column hold the blocks; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<TBlock>)

// Whatever the order of blocks, after each one the transform and the trace
// written are exactly those of that block worked out afresh; only a block
// with the count of the last one is not worked out again, and a block is
// known by its count alone.
class TestLiveSpectrum : public QObject
{
    Q_OBJECT
private slots:
    void sameAsAFreshWorkingOut_data()
    {
        const TBlock silence{};
        const TBlock a = Tone(64, 10000);
        const TBlock b = Tone(65.5, 3000);
        TBlock aOneSampleOff = a;
        // Cannot overflow: at 8 samples a cycle the last sample of `a` is 10000 * sin(-45
        // degrees), about -7071, and becomes -7070.
        aOneSampleOff.back() = qint16(aOneSampleOff.back() + 1);
        QTest::addColumn<std::vector<TBlock>>("blocks");
        QTest::addColumn<QList<quint64>>("counts");
        QTest::addColumn<QList<bool>>("workedOut");
        QTest::newRow("silence first, nothing published yet")
            << std::vector{silence, silence} << QList<quint64>{0, 0} << QList{true, false};
        QTest::newRow("a block read four times")
            << std::vector{a, a, a, a} << QList<quint64>{1, 1, 1, 1} << QList{true, false, false, false};
        QTest::newRow("a new block, then the first again")
            << std::vector{a, b, a} << QList<quint64>{1, 2, 3} << QList{true, true, true};
        QTest::newRow("the last sample differs")
            << std::vector{a, aOneSampleOff, aOneSampleOff} << QList<quint64>{1, 2, 2} << QList{true, true, false};
        // The zeros of silence must overwrite the tone left in the input.
        QTest::newRow("back to silence") << std::vector{b, b, silence} << QList<quint64>{7, 7, 8}
                                         << QList{true, false, true};
        QTest::newRow("the same samples published again")
            << std::vector{a, a, a} << QList<quint64>{1, 2, 2} << QList{true, true, false};
        // The count falls from 5 to 1 and the block is still worked out, since counts are compared
        // for equality and not for order.
        QTest::newRow("a count that starts again")
            << std::vector{a, b, b} << QList<quint64>{5, 1, 1} << QList{true, true, false};
    }
    void sameAsAFreshWorkingOut()
    {
        QFETCH(std::vector<TBlock>, blocks);
        QFETCH(QList<quint64>, counts);
        QFETCH(QList<bool>, workedOut);
        TFastFourier fourier;
        fourier.SetNumSamples(SpectrumAnalysis::TransformLength);
        TLiveSpectrum spectrum;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const QByteArray step = QByteArray::number(qulonglong(i));
            QCOMPARE(spectrum.Update(fourier, blocks[i], counts[qsizetype(i)]), workedOut[qsizetype(i)]);
            // Both chart widths are read from the same Update, and after skipped steps too, when
            // the stored spectrum has to serve again.
            for (const int points : {SpectrumAnalysis::NarrowPoints, SpectrumAnalysis::WidePoints}) {
                const TFresh fresh = FreshWorkingOut(blocks[i], points);
                QVERIFY2(BitwiseEqual(fourier.Output, fresh.Output), step.constData());
                // Starting from the same filler as the reference makes the comparison cover
                // trace[0] as well: a write to it would show.
                std::vector<double> trace(std::size_t(points), Untouched);
                spectrum.WriteTo(trace);
                QVERIFY2(BitwiseEqual(trace, fresh.Trace), step.constData());
            }
        }
    }

    // A transform shorter than a block takes the block's start, and only
    // the bins it has are weighed.
    void shortTransform()
    {
        TFastFourier fourier;
        // With 8 points, Update copies 8 samples of the block and weighs bins 1 to 7.
        fourier.SetNumSamples(8);
        TLiveSpectrum spectrum;
        const TBlock a = Tone(1, 10000);
        QVERIFY(spectrum.Update(fourier, a, 1));
        for (std::size_t i = 0; i < 8; ++i)
            QCOMPARE(fourier.Input[i].Re, double(a[i]));
        std::vector<double> expected(8, Untouched);
        SpectrumAnalysis::WriteWeightedSpectrum(fourier, expected);
        std::vector<double> trace(SpectrumAnalysis::NarrowPoints, Untouched);
        spectrum.WriteTo(trace);
        QCOMPARE(trace[0], Untouched);
        // Points from 8 on read 0.0 and not the filler: WriteTo copies the whole length asked for,
        // and FWeighted still holds its initial zeros there.
        for (std::size_t i = 1; i < trace.size(); ++i)
            QCOMPARE(trace[i], i < expected.size() ? expected[i] : 0.0);
    }
};

QTEST_APPLESS_MAIN(TestLiveSpectrum)
#include "tst_livespectrum.moc"
