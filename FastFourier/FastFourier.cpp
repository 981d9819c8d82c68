#include "FastFourier/FastFourier.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

// Output must equal, bit for bit, the textbook loop that reorders the input
// and then runs every group's butterflies with the twiddle recurrence inline
// (tests/LiteralFourier.cpp). The arithmetic below is that loop's arithmetic
// in the same order and precision; only the bookkeeping around it differs:
// the reordering comes from a table, the twiddles come from tables built by
// the same recurrence, and the loop over the twiddles of a stage is outermost
// so that each twiddle stays in registers for all groups of the stage.

namespace {

constexpr long double Pi = TFastFourier::FullTurn / 2;

// Largest twiddle part for the real-block path: every stage then grows the
// largest part of any value at most fourfold.
constexpr long double MaxTwiddlePart = 1.0001L;

// The extended-precision products and sums of one butterfly; only the four
// stores round to double.
inline void Butterfly(TComplex& upper, TComplex& lower, long double wr, long double wi)
{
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

// The butterfly with the first twiddle of a group, exactly 1 + 0i. There
// 1 * x is x and 0 * y is a signed zero (or NaN for infinite y), so
// tr = x - 0 * y and ti = y + 0 * x are exact in double arithmetic, which
// keeps them off the extended-precision unit; the sums still need it.
inline void UnitButterfly(TComplex& upper, TComplex& lower)
{
    const double ur = upper.Re;
    const double ui = upper.Im;
    const double lr = lower.Re;
    const double li = lower.Im;
    const double tr = lr - 0.0 * li;
    const double ti = li + 0.0 * lr;
    lower.Re = static_cast<double>(static_cast<long double>(ur) - tr);
    lower.Im = static_cast<double>(static_cast<long double>(ui) - ti);
    upper.Re = static_cast<double>(static_cast<long double>(ur) + tr);
    upper.Im = static_cast<double>(static_cast<long double>(ui) + ti);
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

// Both inputs real: tr = 1 * x - 0 * (+0) is x, and ti = 1 * (+0) + 0 * x is
// +0 for finite x, so the results are real again.
inline void RealUnitButterfly(double ur, double lr, TComplex& upper, TComplex& lower)
{
    lower = {static_cast<double>(static_cast<long double>(ur) - lr), 0.0};
    upper = {static_cast<double>(static_cast<long double>(ur) + lr), 0.0};
}

// Both inputs real, twiddle w near the quarter turn (wi in (0.5, 1.5]):
// wi * (+0) is +0, so tr = wr * x exactly; ti = wr * (+0) + wi * x is wi * x,
// or a zero when x is. The imaginary results +0 - ti and +0 + ti are then
// -round(ti) and round(ti), with +0 for a zero ti; as |wi| > 0.5, wi * x
// cannot round to zero for a nonzero double x, so adding +0 after rounding
// tells the zero cases apart exactly.
inline void RealQuarterButterfly(double ur, double lr, long double wr, long double wi, TComplex& upper,
                                 TComplex& lower)
{
    const long double tr = wr * lr;
    const auto ti = static_cast<double>(wi * lr);
    lower = {static_cast<double>(ur - tr), -ti + 0.0};
    upper = {static_cast<double>(ur + tr), ti + 0.0};
}

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;

} // namespace

TFastFourier::TSplit TFastFourier::TSplit::Of(long double value)
{
    const auto high = static_cast<double>(value);
    return {high, static_cast<double>(value - high)};
}

TFastFourier::TFastFourier(QObject* owner)
    : QObject(owner)
{
}

void TFastFourier::SetNumSamples(quint32 value)
{
    Input.resize(value);
    Output.resize(value);
    FNumSamples = value;
    FTwiddlesValid = false;
    if (value < 2 || !std::has_single_bit(value)) {
        FEvenSources.clear();
        FTwiddles.clear();
        FSplitTwiddles.clear();
        return;
    }
    const quint32 bits = Log2(value);
    FEvenSources.resize(value / 2);
    for (quint32 m = 0; m < value / 2; ++m)
        FEvenSources[m] = BitReverse(2 * m, bits);
    FTwiddles.resize(value - 1);
    FSplitTwiddles.resize(value - 1);
    BuildTwiddles(FullTurn);
    FRealBlockLimit = std::ldexp(1.0, 1022 - 2 * static_cast<int>(bits));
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
        throw std::out_of_range("Amplitude of bin " + std::to_string(Index)
                                + " requested, but the transform has only "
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
    const bool sameAngle = Angle == FTwiddleAngle && std::signbit(Angle) == std::signbit(FTwiddleAngle);
    if (!FTwiddlesValid || !sameAngle)
        BuildTwiddles(Angle);
    if (FRealBlockShortcuts && IsPaddedRealBlock()) {
        ReorderPaddedRealFirstStages();
        for (quint32 half = 4; half < FNumSamples; half *= 2)
            RunStage(half, true);
    } else {
        ReorderWithFirstStage();
        for (quint32 half = 2; half < FNumSamples; half *= 2)
            RunStage(half, false);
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
                               + std::to_string(FNumSamples) + ") elements, not "
                               + std::to_string(Input.size()) + " and "
                               + std::to_string(Output.size()));
}

void TFastFourier::RequireTransformableLength() const
{
    if (FNumSamples < 2 || !std::has_single_bit(FNumSamples))
        throw std::invalid_argument("The Fourier transform needs a power of two of 2 or more samples, not "
                                    + std::to_string(FNumSamples));
    RequireSizedArrays();
}

void TFastFourier::BuildTwiddles(long double angle)
{
    // The twiddles of a stage are the same for every group: the recurrence
    // restarts at 1 + 0i for each one. Running it once per stage here gives
    // the very values that each group's run would give.
    bool bounded = true;
    bool split = true;
    for (quint32 half = 1, span = 2; span <= FNumSamples; half = span, span *= 2) {
        const long double theta = angle / span;
        const long double s = std::sin(theta * 0.5L);
        const long double alpha = (s * 2) * s;
        const long double beta = std::sin(theta);
        long double wr = 1;
        long double wi = 0;
        for (quint32 t = 0; t < half; ++t) {
            FTwiddles[half - 1 + t] = {wr, wi};
            FSplitTwiddles[half - 1 + t] = {TSplit::Of(wr), TSplit::Of(wi)};
            split = split && FSplitTwiddles[half - 1 + t].Re.Joined() == wr && FSplitTwiddles[half - 1 + t].Im.Joined() == wi;
            bounded = bounded && std::abs(wr) <= MaxTwiddlePart && std::abs(wi) <= MaxTwiddlePart;
            const long double oldWr = wr;
            wr = wr - (alpha * wr + beta * wi);
            wi = wi - (alpha * wi - beta * oldWr);
        }
    }
    FTwiddleAngle = angle;
    FTwiddlesValid = true;
    FTwiddlesSplit = split;
    FRealBlockShortcuts = FNumSamples >= 4 && bounded;
    for (quint32 half = 2; half < FNumSamples && FRealBlockShortcuts; half *= 2) {
        const long double quarterIm = FTwiddles[half - 1 + half / 2].Im;
        FRealBlockShortcuts = quarterIm > 0.5L && quarterIm <= 1.5L;
    }
}

bool TFastFourier::IsPaddedRealBlock() const
{
    // Works on bit patterns, as one OR over the whole input: a zero must be
    // +0 (a negative zero behaves differently in the sums), and with the sign
    // bit cleared a double's pattern orders like its magnitude, infinity and
    // NaN above every finite value, so limit - pattern borrows into bit 63
    // exactly when the magnitude is above the limit. Each element is one
    // vector of its two parts' patterns; two elements per step keep two
    // independent chains of ORs.
    using TBits = std::uint64_t __attribute__((vector_size(16)));
    static_assert(sizeof(TComplex) == sizeof(TBits));
    const TBits magnitude = {~SignBit, ~std::uint64_t{0}};
    const TBits limit = {std::bit_cast<std::uint64_t>(FRealBlockLimit), 0};
    const TComplex* const input = Input.data();
    const quint32 halfN = FNumSamples / 2; // even: the real-block path needs N >= 4
    TBits lower[2] = {}; // excess of the real part, nonzero imaginary part
    TBits upper[2] = {}; // nonzero part
    for (quint32 i = 0; i < halfN; i += 2) {
        lower[0] |= limit - (std::bit_cast<TBits>(input[i]) & magnitude);
        lower[1] |= limit - (std::bit_cast<TBits>(input[i + 1]) & magnitude);
        upper[0] |= std::bit_cast<TBits>(input[halfN + i]);
        upper[1] |= std::bit_cast<TBits>(input[halfN + i + 1]);
    }
    const TBits found = lower[0] | lower[1];
    const TBits nonzero = upper[0] | upper[1];
    return (found[0] & SignBit) == 0 && found[1] == 0 && nonzero[0] == 0 && nonzero[1] == 0;
}

void TFastFourier::ReorderWithFirstStage()
{
    const quint32 halfN = FNumSamples / 2;
    for (std::size_t m = 0; m < halfN; ++m) {
        TComplex& upper = Output[2 * m];
        TComplex& lower = Output[2 * m + 1];
        upper = Input[FEvenSources[m]];
        lower = Input[FEvenSources[m] + halfN];
        UnitButterfly(upper, lower);
    }
}

void TFastFourier::ReorderPaddedRealFirstStages()
{
    // Every pair of the first stage meets x + 0i from the lower half with
    // +0 + 0i from the upper half: tr = ti = +0, so the pair becomes
    // (x + 0, +0) and (x - 0, +0). x - 0 is x, while x + 0 turns -0 into +0.
    // The second stage then combines the pairs of a and b: its first
    // butterfly gets a + 0 and b + 0, its second a and b.
    const long double wr = FTwiddles[2].Re;
    const long double wi = FTwiddles[2].Im;
    for (std::size_t q = 0; q < FNumSamples / 4; ++q) {
        const double a = Input[FEvenSources[2 * q]].Re;
        const double b = Input[FEvenSources[2 * q + 1]].Re;
        TComplex* const group = &Output[4 * q];
        RealUnitButterfly(a + 0.0, b + 0.0, group[0], group[2]);
        RealQuarterButterfly(a, b, wr, wi, group[1], group[3]);
    }
}

void TFastFourier::RunStage(quint32 half, bool realEnds)
{
    const quint32 span = 2 * half;
    const quint32 quarter = half / 2;
    TComplex* const out = Output.data();
    TComplex* const end = out + FNumSamples;
    if (realEnds) {
        const TTwiddle& q = FTwiddles[half - 1 + quarter];
        for (TComplex* upper = out; upper < end; upper += span) {
            RealUnitButterfly(upper[0].Re, upper[half].Re, upper[0], upper[half]);
            RealQuarterButterfly(upper[quarter].Re, upper[half + quarter].Re, q.Re, q.Im, upper[quarter],
                                 upper[half + quarter]);
        }
    } else {
        for (TComplex* upper = out; upper < end; upper += span)
            UnitButterfly(upper[0], upper[half]);
    }
    for (quint32 t = 1; t < half; ++t) {
        if (realEnds && t == quarter)
            continue;
        const TSplitTwiddle& w = FSplitTwiddles[half - 1 + t];
        const long double wr = FTwiddlesSplit ? w.Re.Joined() : FTwiddles[half - 1 + t].Re;
        const long double wi = FTwiddlesSplit ? w.Im.Joined() : FTwiddles[half - 1 + t].Im;
        for (TComplex* upper = out + t; upper < end; upper += span)
            Butterfly(upper[0], upper[half], wr, wi);
    }
}
