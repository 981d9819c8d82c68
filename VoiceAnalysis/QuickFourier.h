#pragma once

#include "FastFourier/FastFourier.h"

#include <vector>

// The transform of a real signal of even length N in plain double
// arithmetic, for the pitch's and the cepstra's hundreds of frames a second
// and the voice spectrum's windows: the even and odd samples go in as one
// complex signal of half the length, transformed by iterative radix-4
// butterflies (after one radix-2 stage where the half length is an odd
// power of two) with tables made once, and bins 0 .. N / 2 are taken apart
// from it. The exponent is negative; the power spectrum does not depend on
// it.
class TQuickFourier
{
public:
    // length: a power of two, 4 or more.
    explicit TQuickFourier(int length);

    std::vector<double> Input;    // N samples
    std::vector<TComplex> Output; // bins 0 .. N / 2, rewritten by Execute

    void Execute();

private:
    std::vector<double> FRe, FIm;     // the half-length signal, split
    std::vector<unsigned> FReversed;  // each half-length index bit-reversed
    bool FFirstRadix2 = false;        // the half length an odd power of two
    std::vector<TComplex> FPassTurns; // each radix-4 pass's W^j, W^2j, W^3j for j < its quarter, in a row
    std::vector<TComplex> FTurns;     // e^(-2 pi i k / N) for k <= N / 4
};
