/*
 * Exercises how TFastFourier manages its state rather than its numerics: each test builds its own
 * component, drives it through SetNumSamples, the property system or direct writes to the public
 * arrays, and checks sizes, contents or the exception thrown. A slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once per row, with QFETCH reading the columns
 * by name. The tests share no state, so their order does not matter.
 */
#include "FastFourier/FastFourier.h"

#include <QtTest>

#include <limits>
#include <stdexcept>
#include <vector>

// The component's life: construction, resizing through NumSamples, and the
// calls it refuses because they would index outside its arrays.
class ComponentTest : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        QObject owner;
        // Deleted by owner's destructor at the end of the scope, so the test frees nothing itself.
        auto* fourier = new TFastFourier(&owner);
        QCOMPARE(fourier->parent(), &owner);
        QCOMPARE(fourier->NumSamples(), 0u);
        QVERIFY(fourier->Input.empty());
        QVERIFY(fourier->Output.empty());
        QCOMPARE(fourier->Window, std::uint8_t{0});
    }

    void numSamplesIsAProperty()
    {
        TFastFourier fourier;
        // setProperty returns true only for a property declared with Q_PROPERTY; an unknown name
        // would become a dynamic property and return false.
        QVERIFY(fourier.setProperty("NumSamples", 16u));
        QCOMPARE(fourier.NumSamples(), 16u);
        QCOMPARE(fourier.Input.size(), 16u);
        QCOMPARE(fourier.property("NumSamples").toUInt(), 16u);
    }

    void resizingKeepsTheCommonPrefix()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(1024);
        QCOMPARE(fourier.Input.size(), 1024u);
        QCOMPARE(fourier.Output.size(), 1024u);
        for (quint32 i = 0; i < 1024; ++i) {
            fourier.Input[i] = {1.0 + i, -1.0 - i};
            fourier.Output[i] = {2.0 + i, -2.0 - i};
        }
        fourier.SetNumSamples(512);
        QCOMPARE(fourier.NumSamples(), 512u);
        QCOMPARE(fourier.Input.size(), 512u);
        QCOMPARE(fourier.Output.size(), 512u);
        // Element 511 is the last survivor: 1 + 511 = 512 here, and -2 - 511 = -513 in Output.
        QCOMPARE(fourier.Input[511].Re, 512.0);
        QCOMPARE(fourier.Output[511].Im, -513.0);
        fourier.SetNumSamples(1024);
        QCOMPARE(fourier.Input[0].Re, 1.0);
        QCOMPARE(fourier.Output[511].Re, 513.0);
        // The elements cut off by the shrink must come back as zeros, not as the values they held
        // before.
        for (quint32 i = 512; i < 1024; ++i) {
            QCOMPARE(fourier.Input[i].Re, 0.0);
            QCOMPARE(fourier.Input[i].Im, 0.0);
            QCOMPARE(fourier.Output[i].Re, 0.0);
            QCOMPARE(fourier.Output[i].Im, 0.0);
        }
        fourier.SetNumSamples(0);
        QVERIFY(fourier.Input.empty());
        QVERIFY(fourier.Output.empty());
    }

    void transformAfterResizingUsesTheNewLength()
    {
        // Tables built for one length must not leak into the next.
        TFastFourier fourier;
        fourier.SetNumSamples(1024);
        fourier.SetNumSamples(4);
        fourier.Input[1] = {1, 0};
        fourier.Execute();
        // For N = 4 an impulse at index 1 gives e^(i pi / 2) = i in bin 1.
        QVERIFY(std::abs(fourier.Output[1].Re) < 1e-18 && fourier.Output[1].Im == 1.0);
        // The impulse survives the growth and the new elements are zero, so bin 1 must now be e^(i
        // pi / 4), with both parts sqrt(0.5). Twiddles kept from length 4 would not cover the
        // added stage.
        fourier.SetNumSamples(8);
        fourier.Execute();
        QVERIFY(std::abs(fourier.Output[1].Re - std::sqrt(0.5)) < 1e-15);
        QVERIFY(std::abs(fourier.Output[1].Im - std::sqrt(0.5)) < 1e-15);
    }

    void refusesLengthsThatAreNotPowersOfTwo_data()
    {
        QTest::addColumn<quint32>("length");
        QTest::newRow("0") << 0u;
        QTest::newRow("1") << 1u;
        QTest::newRow("3") << 3u;
        QTest::newRow("12") << 12u;
        QTest::newRow("1000") << 1000u;
        QTest::newRow("1025") << 1025u;
    }
    void refusesLengthsThatAreNotPowersOfTwo()
    {
        QFETCH(quint32, length);
        TFastFourier fourier;
        fourier.SetNumSamples(length);
        // Kind 4 has the factor 0 at position 0, so a window applied before the refusal would turn
        // Input[0].Re from 1 into 0 and be noticed below.
        fourier.Window = 4;
        for (quint32 i = 0; i < length; ++i) {
            fourier.Input[i] = {1.0, 2.0};
            fourier.Output[i] = {3.0, 4.0};
        }
        // Caught by hand because the message is checked too: it must name the refused length.
        try {
            fourier.Execute();
            QFAIL("Execute accepted the length");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QString::number(length)), error.what());
        }
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, fourier.Transform(TFastFourier::FullTurn));
        // Refused before the window touched Input, and Output is as it was.
        for (quint32 i = 0; i < length; ++i) {
            QCOMPARE(fourier.Input[i].Re, 1.0);
            QCOMPARE(fourier.Output[i].Re, 3.0);
        }
    }

    void windowWorksForAnyLength()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(3);
        for (auto& x : fourier.Input)
            x = {1, 0};
        // No power of two is needed for a window. With n = 3, position 1 is still on the rising
        // side (1 <= 3 / 2 = 1), so the factor is 2 * 1 / 3.
        fourier.ApplyWindow(1);
        QCOMPARE(fourier.Input[1].Re, 2.0 / 3.0);
    }

    void refusesBinsOutsideTheTransform_data()
    {
        QTest::addColumn<quint32>("length");
        QTest::addColumn<quint32>("index");
        QTest::newRow("N") << 8u << 8u;
        QTest::newRow("far beyond") << 8u << 100000u;
        // Wraps to 4294967295, so the one upper bound check also refuses negative indices.
        QTest::newRow("a negative index") << 8u << static_cast<quint32>(-1);
        // Empty arrays agree with NumSamples 0 and pass the size check; the index check must
        // refuse bin 0 before the division by N.
        QTest::newRow("empty transform") << 0u << 0u;
    }
    void refusesBinsOutsideTheTransform()
    {
        QFETCH(quint32, length);
        QFETCH(quint32, index);
        TFastFourier fourier;
        fourier.SetNumSamples(length);
        try {
            (void)fourier.Amplitude(index);
            QFAIL("Amplitude accepted the index");
        } catch (const std::out_of_range& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QString::number(index)), error.what());
        }
    }

    void amplitudeReadsTheLastTransformRepeatedly()
    {
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        // An impulse of 8 at index 0 puts 8 + 0i in every bin: 8 / 8 = 1 for bin 0, doubled to 2
        // for bin 7.
        fourier.Input[0] = {8, 0};
        fourier.Execute();
        // Clearing Input shows that Amplitude depends on Output alone.
        fourier.Input[0] = {0, 0};
        QCOMPARE(static_cast<double>(fourier.Amplitude(7)), 2.0);
        QCOMPARE(static_cast<double>(fourier.Amplitude(7)), 2.0);
        QCOMPARE(static_cast<double>(fourier.Amplitude(0)), 1.0);
    }

    void refusesArraysResizedBehindItsBack()
    {
        // Input and Output are public; a caller who resizes one of them
        // directly must get an error, not a read past its end.
        TFastFourier fourier;
        fourier.SetNumSamples(8);
        // NumSamples stays 8, a valid length, so only the size check stands between Transform and
        // reading Input[4] to Input[7].
        fourier.Input.resize(4);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, fourier.Execute());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, fourier.Transform(1.0L));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, fourier.ApplyWindow(4));
        fourier.Input.resize(8);
        fourier.Output.resize(2);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, fourier.Execute());
        // Bin 5 is below NumSamples but beyond the 2 elements left, so the index check alone would
        // let it through.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)fourier.Amplitude(5));
        fourier.Output.resize(8);
        // A refusal leaves no lasting mark: once the sizes match again, the same component works.
        fourier.Execute();
        QCOMPARE(fourier.Output[0].Re, 0.0);
    }
};

QTEST_GUILESS_MAIN(ComponentTest)
#include "tst_component.moc"
