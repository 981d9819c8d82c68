/*
 * Feeds sequences of blocks to one TBlockTransform and checks two things after each: whether it
 * reported a transform, and whether the output matches, bit for bit, that of a separate transform
 * made from the same block. The second check matters most on skipped blocks, where the output must
 * still be the one left by an earlier call. A last test uses a transform shorter than the block.
 */
#include "FastFourier/FastFourier.h"
#include "Spectrum/BlockTransform.h"
#include "Spectrum/SpectrumAnalysis.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using TBlock = TBlockTransform::TBlock;

// A sine rounded to whole samples. The amplitude must stay within 32767, or the conversion to
// qint16 would not keep the value.
TBlock Tone(double cyclesPerBlock, double amplitude)
{
    TBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = qint16(std::lround(amplitude * std::sin(6.283185307179586 * cyclesPerBlock * double(i) / double(block.size()))));
    return block;
}

// The transform a fresh component makes of `block`.
std::vector<TComplex> FreshTransform(const TBlock& block)
{
    TFastFourier fourier;
    fourier.SetNumSamples(SpectrumAnalysis::TransformLength);
    // No bound on the input's length is needed here: TransformLength is twice the block's length.
    for (std::size_t i = 0; i < block.size(); ++i)
        fourier.Input[i].Re = block[i];
    fourier.Execute();
    return fourier.Output;
}

// Comparing bytes allows no rounding tolerance and even tells -0.0 from 0.0. The sizes are
// compared first, so memcmp stays inside both vectors.
bool BitwiseEqual(const std::vector<TComplex>& a, const std::vector<TComplex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TComplex)) == 0;
}

} // namespace

// Lets a test data column carry this type; the macro specialises a Qt template and so stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<TBlock>)

// Whatever the order of blocks, the output after each is the transform of
// that block, exactly; only a block equal to the last one is not transformed.
class TestBlockTransform : public QObject
{
    Q_OBJECT
private slots:
    void outputIsTheBlocksTransform_data()
    {
        const TBlock silence{};
        const TBlock a = Tone(64, 10000);
        const TBlock b = Tone(65.5, 3000);
        TBlock aOneSampleOff = a;
        // With 8 samples to a cycle the last sample of `a` is -7071, so adding 1 gives -7070 and
        // cannot overflow.
        aOneSampleOff.back() = qint16(aOneSampleOff.back() + 1);
        QTest::addColumn<std::vector<TBlock>>("blocks");
        QTest::addColumn<QList<bool>>("transformed");
        // Silence equals the zeros of the initial stored block, so this row fails if the first
        // call trusts that comparison alone.
        QTest::newRow("silence first") << std::vector{silence, silence} << QList{true, false};
        QTest::newRow("a block read four times") << std::vector{a, a, a, a} << QList{true, false, false, false};
        // Only the latest block is remembered: `b` displaces `a`, and the third call must
        // transform again.
        QTest::newRow("a new block, then the first again") << std::vector{a, b, a} << QList{true, true, true};
        QTest::newRow("the last sample differs") << std::vector{a, aOneSampleOff, aOneSampleOff}
                                                 << QList{true, true, false};
        QTest::newRow("back to silence") << std::vector{b, b, silence} << QList{true, false, true};
    }
    void outputIsTheBlocksTransform()
    {
        QFETCH(std::vector<TBlock>, blocks);
        QFETCH(QList<bool>, transformed);
        TFastFourier fourier;
        fourier.SetNumSamples(SpectrumAnalysis::TransformLength);
        // Created once per row, outside the loop, because the memory carried from one block to the
        // next is what is tested.
        TBlockTransform transform;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            QCOMPARE(transform.Transform(fourier, blocks[i]), transformed[qsizetype(i)]);
            QVERIFY2(BitwiseEqual(fourier.Output, FreshTransform(blocks[i])), qPrintable(QString::number(i)));
        }
    }

    // A transform shorter than a block takes its start and nothing past it.
    void shortTransformTakesTheBlocksStart()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        TBlockTransform transform;
        const TBlock a = Tone(64, 10000);
        QVERIFY(transform.Transform(fourier, a));
        // Execute has run by now, so this also relies on it leaving the input's real parts as they
        // were written.
        for (std::size_t i = 0; i < 8; ++i)
            QCOMPARE(fourier.Input[i].Re, double(a[i]));
    }
};

QTEST_APPLESS_MAIN(TestBlockTransform)
#include "tst_blocktransform.moc"
