#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

// One complex value of the transform's input and output.
struct TComplex
{
    double Re = 0.0;
    double Im = 0.0;
};

// Radix-2 fast Fourier transform of a power-of-two length, with an optional
// window on the input and an amplitude read-out scaled so that a sinusoid on a
// bin reads as its peak. Usage: SetNumSamples, write Input, Execute, read
// Amplitude or Output. Window thread only; the component holds no lock.
class TFastFourier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 NumSamples READ NumSamples WRITE SetNumSamples)

public:
    // The angle of a full turn (2 pi in extended precision) that Execute
    // passes to Transform: a transform with a positive exponent.
    static constexpr long double FullTurn = 6.283185307179586476925286766559005768L;

    explicit TFastFourier(QObject* owner = nullptr);

    // Both arrays hold NumSamples elements; every operation refuses to run
    // (throws std::logic_error) when their sizes were changed behind its back.
    std::vector<TComplex> Input;  // ApplyWindow weights it in place
    std::vector<TComplex> Output; // completely rewritten by every Transform
    std::uint8_t Window = 0;      // window kind that Execute applies, see ApplyWindow

    quint32 NumSamples() const { return FNumSamples; }
    // Resizes Input and Output: the common prefix keeps its values, new
    // elements are zero; 0 empties both.
    void SetNumSamples(quint32 value);

    // ApplyWindow(Window), then Transform(FullTurn). Throws
    // std::invalid_argument, leaving Input untouched, unless NumSamples is a
    // power of two, 2 or more. Allocates nothing.
    void Execute();

    // |Output[Index]| / N, doubled for every bin but 0 (bin N/2 included).
    // Throws std::out_of_range for Index >= NumSamples.
    long double Amplitude(quint32 Index) const;

    // Multiplies Input[i].Re by the factor of window Kind for every i:
    // 1 triangle, 2 Blackman, 3 squared Hann, 4 Hann, 5 Hamming; any other
    // kind leaves Input as it is. The windows are periodic (denominator N).
    void ApplyWindow(std::uint8_t Kind);

    // Fills Output from Input (left unchanged) by bit-reversed reordering and
    // radix-2 butterflies whose twiddles turn by Angle / span per step. For
    // Angle = k full turns: Output[m] = sum over n of Input[n] *
    // e^(i * Angle * n * m / N). Same refusal as Execute; allocates nothing.
    void Transform(long double Angle);

    // Index of the lowest set bit, the base-2 logarithm of a power of two
    // (32 for 0, which has no set bit).
    static quint32 Log2(quint32 Value);
    // The low Bits bits of Value in reverse order; higher bits are dropped.
    static quint32 BitReverse(quint32 Value, quint32 Bits);

private:
    struct TTwiddle
    {
        long double Re;
        long double Im;
    };

    void RequireSizedArrays() const;
    void RequireTransformableLength() const;
    void MakeTwiddles(long double angle);

    quint32 FNumSamples = 0;
    // The twiddles of every stage, made by the recurrence for the angle last
    // transformed with: those of half-span h from index h - 1 on. Sized by
    // SetNumSamples, so that Transform allocates nothing.
    std::vector<TTwiddle> FTwiddles;
    long double FTwiddleAngle = 0.0L;
    bool FTwiddlesMade = false;
};
