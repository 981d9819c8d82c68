#include "FastFourier/FastFourier.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

// Output must equal, bit for bit, the transform as the algorithm reads
// (tests/LiteralFourier.cpp): the same arithmetic in the same order and
// precision. Only the loop order differs, see Transform.

namespace {

constexpr long double Pi = TFastFourier::FullTurn / 2;

// One butterfly: the products and sums in extended precision, only the four
// stores rounded to double.
void Butterfly(TComplex& upper, TComplex& lower, long double wr, long double wi)
{
    // Read before any store: the compiler cannot tell that the two never
    // overlap, and would load the upper values again after each store.
    const double ur = upper.Re;
    const double ui = upper.Im;
    const double lr = lower.Re;
    const double li = lower.Im;
    const long double tr = wr * lr - wi * li;
    const long double ti = wr * li + wi * lr;
    lower.Re = static_cast<double>(ur - tr);
    lower.Im = static_cast<double>(ui - ti);
    upper.Re = static_cast<double>(ur + tr);
    upper.Im = static_cast<double>(ui + ti);
}

// x weighted by the factor of window kind 1 to 5 at position i of n.
long double Windowed(std::uint8_t kind, long double x, quint32 i, quint32 n)
{
    const long double ni = n;
    const long double ii = i;
    if (kind == 1)
        return x * (i <= n / 2 ? 2 * ii / ni : 2 - 2 * ii / ni);
    const long double c = std::cos(2 * Pi / ni * ii);
    switch (kind) {
    case 2:
        return x * (0.42L - 0.5L * c + 0.08L * std::cos(4 * Pi / ni * ii));
    case 3: {
        const long double h = (1 - c) * 0.5L;
        return (h * x) * h;
    }
    case 4:
        return x * ((1 - c) * 0.5L);
    default:
        return x * (0.54L - 0.46L * c);
    }
}

} // namespace

TFastFourier::TFastFourier(QObject* owner)
    : QObject(owner)
{
}

void TFastFourier::SetNumSamples(quint32 value)
{
    Input.resize(value);
    Output.resize(value);
    FNumSamples = value;
    FTwiddles.resize(value > 0 ? value - 1 : 0);
    FTwiddlesMade = false;
}

void TFastFourier::Execute()
{
    RequireTransformableLength();
    ApplyWindow(Window);
    Transform(FullTurn);
}

long double TFastFourier::Amplitude(quint32 Index) const
{
    RequireSizedArrays();
    if (Index >= FNumSamples)
        throw std::out_of_range("Amplitude of bin " + std::to_string(Index) + " requested, but the transform has only "
                                + std::to_string(FNumSamples) + " bins");
    const long double re = Output[Index].Re;
    const long double im = Output[Index].Im;
    const long double m = std::sqrt(re * re + im * im) / FNumSamples;
    return Index == 0 ? m : m * 2;
}

void TFastFourier::ApplyWindow(std::uint8_t Kind)
{
    RequireSizedArrays();
    if (Kind < 1 || Kind > 5)
        return;
    for (quint32 i = 0; i < FNumSamples; ++i)
        Input[i].Re = static_cast<double>(Windowed(Kind, Input[i].Re, i, FNumSamples));
}

void TFastFourier::Transform(long double Angle)
{
    RequireTransformableLength();
    // Output[BitReverse(b, Log2(N))] := Input[b]. For b < N/2 the index r
    // reversed is even and b + N/2 lands at r + 1, where the first stage
    // pairs the two at once. r is counted up in mirrored bit order instead
    // of being reversed anew for every b.
    const quint32 halfN = FNumSamples / 2;
    for (quint32 b = 0, r = 0; b < halfN; ++b) {
        Output[r] = Input[b];
        Output[r + 1] = Input[b + halfN];
        Butterfly(Output[r], Output[r + 1], 1.0L, 0.0L);
        quint32 bit = halfN;
        for (; (r & bit) != 0; bit /= 2)
            r ^= bit;
        r |= bit;
    }

    const bool sameAngle = Angle == FTwiddleAngle && std::signbit(Angle) == std::signbit(FTwiddleAngle);
    if (!FTwiddlesMade || !sameAngle)
        MakeTwiddles(Angle);
    // A stage's groups all use the same twiddles, as the recurrence restarts
    // in every group: each twiddle is applied to its position in every group
    // in turn, so that it stays in registers. The first one is exactly
    // 1 + 0i; spelled out, it lets the compiler drop the products with 1.
    for (quint32 half = 2, span = 4; span <= FNumSamples; half = span, span *= 2) {
        for (quint32 upper = 0; upper < FNumSamples; upper += span)
            Butterfly(Output[upper], Output[upper + half], 1.0L, 0.0L);
        for (quint32 j = 1; j < half; ++j) {
            const TTwiddle& w = FTwiddles[half - 1 + j];
            for (quint32 upper = j; upper < FNumSamples; upper += span)
                Butterfly(Output[upper], Output[upper + half], w.Re, w.Im);
        }
    }
}

quint32 TFastFourier::Log2(quint32 Value)
{
    return static_cast<quint32>(std::countr_zero(Value));
}

quint32 TFastFourier::BitReverse(quint32 Value, quint32 Bits)
{
    quint32 result = 0;
    for (quint32 bit = 0; bit < Bits; ++bit) {
        result = (result << 1) | (Value & 1);
        Value >>= 1;
    }
    return result;
}

void TFastFourier::RequireSizedArrays() const
{
    if (Input.size() != FNumSamples || Output.size() != FNumSamples)
        throw std::logic_error("The Fourier transform's Input and Output must have NumSamples ("
                               + std::to_string(FNumSamples) + ") elements, not " + std::to_string(Input.size())
                               + " and " + std::to_string(Output.size()));
}

void TFastFourier::RequireTransformableLength() const
{
    if (FNumSamples < 2 || !std::has_single_bit(FNumSamples))
        throw std::invalid_argument("The Fourier transform needs a power of two of 2 or more samples, not "
                                    + std::to_string(FNumSamples));
    RequireSizedArrays();
}

// The twiddles as every group's recurrence makes them; those of the first
// stage (half-span 1) are made too, but Transform needs none of them.
void TFastFourier::MakeTwiddles(long double angle)
{
    for (quint32 half = 1, span = 2; span <= FNumSamples; half = span, span *= 2) {
        const long double theta = angle / span;
        const long double s = std::sin(theta * 0.5L);
        const long double alpha = (s * 2) * s;
        const long double beta = std::sin(theta);
        long double wr = 1;
        long double wi = 0;
        for (quint32 j = 0; j < half; ++j) {
            FTwiddles[half - 1 + j] = {wr, wi};
            const long double oldWr = wr;
            wr = wr - (alpha * wr + beta * wi);
            wi = wi - (alpha * wi - beta * oldWr);
        }
    }
    FTwiddleAngle = angle;
    FTwiddlesMade = true;
}
