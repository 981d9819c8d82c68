/*
 * Works in place on output after one scatter of input into bit-reversed order; each pass of the
 * outer loop then joins pairs of finished groups of half elements into groups of span, until a
 * single group covers all n.
 */
#include "FastFourier/tests/LiteralFourier.h"

#include <cmath>

void LiteralTransform(const std::vector<TComplex>& input, std::vector<TComplex>& output, long double angle)
{
    const auto n = static_cast<quint32>(input.size());
    const quint32 bits = TFastFourier::Log2(n);
    for (quint32 b = 0; b < n; ++b)
        output[TFastFourier::BitReverse(b, bits)] = input[b];

    quint32 half = 1;
    quint32 span = 2;
    while (span <= n) {
        const long double theta = angle / span;
        // alpha is 2 * sin(theta / 2)^2, which equals 1 - cos(theta) but keeps its digits when
        // theta is small and the cosine is close to 1.
        const long double s = std::sin(theta * 0.5L);
        const long double alpha = (s * 2) * s;
        const long double beta = std::sin(theta);
        for (quint32 start = 0; start < n; start += span) {
            long double wr = 1;
            long double wi = 0;
            for (quint32 j = start; j < start + half; ++j) {
                const quint32 k = j + half;
                const long double tr = wr * output[k].Re - wi * output[k].Im;
                const long double ti = wr * output[k].Im + wi * output[k].Re;
                // The k element is stored first because both differences still need the old
                // output[j].
                output[k].Re = static_cast<double>(output[j].Re - tr);
                output[k].Im = static_cast<double>(output[j].Im - ti);
                output[j].Re = static_cast<double>(output[j].Re + tr);
                output[j].Im = static_cast<double>(output[j].Im + ti);
                const long double oldWr = wr;
                wr = wr - (alpha * wr + beta * wi);
                wi = wi - (alpha * wi - beta * oldWr);
            }
        }
        half = span;
        span *= 2;
    }
}
