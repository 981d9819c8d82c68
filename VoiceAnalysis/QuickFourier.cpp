#include "VoiceAnalysis/QuickFourier.h"

#include <cmath>
#include <numbers>

TQuickFourier::TQuickFourier(int length)
    : Input(std::size_t(length), 0.0)
    , Output(std::size_t(length / 2 + 1))
    , FRe(std::size_t(length / 2))
    , FIm(std::size_t(length / 2))
    , FReversed(std::size_t(length / 2))
    , FTurns(std::size_t(length / 2 + 1))
{
    const std::size_t half = FRe.size();
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < half)
        ++bits;
    for (std::size_t i = 0; i < half; ++i) {
        unsigned reversed = 0;
        for (unsigned bit = 0; bit < bits; ++bit)
            reversed |= unsigned((i >> bit) & 1) << (bits - 1 - bit);
        FReversed[i] = reversed;
    }
    for (std::size_t span = 2; span <= half; span *= 2)
        for (std::size_t j = 0; j < span / 2; ++j) {
            const double angle = -2 * std::numbers::pi * double(j) / double(span);
            FStageRe.push_back(std::cos(angle));
            FStageIm.push_back(std::sin(angle));
        }
    for (std::size_t k = 0; k < FTurns.size(); ++k) {
        const double angle = -2 * std::numbers::pi * double(k) / double(length);
        FTurns[k] = {std::cos(angle), std::sin(angle)};
    }
}

void TQuickFourier::Execute()
{
    const std::size_t half = FRe.size();
    double* re = FRe.data();
    double* im = FIm.data();
    for (std::size_t n = 0; n < half; ++n) {
        re[FReversed[n]] = Input[2 * n];
        im[FReversed[n]] = Input[2 * n + 1];
    }
    // The first stage's turn is 1.
    for (std::size_t i = 0; i < half; i += 2) {
        const double r = re[i + 1], m = im[i + 1];
        re[i + 1] = re[i] - r;
        im[i + 1] = im[i] - m;
        re[i] += r;
        im[i] += m;
    }
    const double* turnRe = FStageRe.data() + 1;
    const double* turnIm = FStageIm.data() + 1;
    for (std::size_t span = 4; span <= half; span *= 2) {
        const std::size_t middle = span / 2;
        for (std::size_t start = 0; start < half; start += span) {
            double* upperRe = re + start;
            double* upperIm = im + start;
            double* lowerRe = upperRe + middle;
            double* lowerIm = upperIm + middle;
            for (std::size_t j = 0; j < middle; ++j) {
                const double r = turnRe[j] * lowerRe[j] - turnIm[j] * lowerIm[j];
                const double m = turnRe[j] * lowerIm[j] + turnIm[j] * lowerRe[j];
                lowerRe[j] = upperRe[j] - r;
                lowerIm[j] = upperIm[j] - m;
                upperRe[j] += r;
                upperIm[j] += m;
            }
        }
        turnRe += middle;
        turnIm += middle;
    }
    // With Z the half transform, the even samples' transform is
    // (Z[k] + conj Z[-k]) / 2 and the odd samples' (Z[k] - conj Z[-k]) / 2i;
    // X[k] = even + e^(-2 pi i k / N) odd.
    for (std::size_t k = 0; k <= half; ++k) {
        const std::size_t at = k == half ? 0 : k, mirror = k == 0 ? 0 : half - k;
        const double zr = re[at], zi = im[at], mr = re[mirror], mi = im[mirror];
        const double evenRe = 0.5 * (zr + mr), evenIm = 0.5 * (zi - mi);
        const double oddRe = 0.5 * (zi + mi), oddIm = -0.5 * (zr - mr);
        const TComplex& w = FTurns[k];
        Output[k] = {evenRe + w.Re * oddRe - w.Im * oddIm, evenIm + w.Re * oddIm + w.Im * oddRe};
    }
}
