#pragma once

#include <vector>

// Praat's Gaussian window of `length` samples, the one its pitch (very
// accurate) and its cepstrogram weigh frames with: exp(-48 x^2) for x from
// -1/2 to 1/2 of the window, reaching e^-12 at its ends and lowered to 0
// there.
std::vector<double> PraatGaussian(int length);
