#pragma once

#include "FastFourier/FastFourier.h"

#include <vector>

// The transform of a real signal of even length N through the program's
// complex transform of half the length: the even and odd samples go in as
// one complex signal, and the bins 0 .. N / 2 are taken apart from its
// transform, so a long block costs half. The exponent is positive, as
// TFastFourier's Execute has it.
class TRealFourier
{
public:
    // length: a power of two, 4 or more.
    explicit TRealFourier(int length);

    std::vector<double> Input;    // N samples
    std::vector<TComplex> Output; // bins 0 .. N / 2, rewritten by Execute

    void Execute();

private:
    TFastFourier FHalf;
    std::vector<TComplex> FTurns; // e^(2 pi i k / N) for k = 0 .. N / 2
};
