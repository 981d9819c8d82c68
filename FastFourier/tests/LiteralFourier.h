#pragma once

#include "FastFourier/FastFourier.h"

#include <vector>

// The transform written as plainly as its algorithm reads: reorder by bit
// reversal, then for every stage and every group run the butterflies with
// the twiddle recurrence inside the innermost loop, all in extended
// precision with only the stores rounded to double. Slow on purpose; it is
// the reference that TFastFourier::Transform must match bit for bit.
// output must have as many elements as input, a power of two >= 2.
void LiteralTransform(const std::vector<TComplex>& input, std::vector<TComplex>& output, long double angle);
