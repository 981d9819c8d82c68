#include "VoiceAnalysis/QuickFourier.h"

#include <cmath>
#include <numbers>

TQuickFourier::TQuickFourier(int length)
    : Input(std::size_t(length), 0.0)
    , Output(std::size_t(length / 2 + 1))
    , FRe(std::size_t(length / 2))
    , FIm(std::size_t(length / 2))
    , FReversed(std::size_t(length / 2))
    , FTurns(std::size_t(length / 4 + 1))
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
    // A radix-2 stage first when the half length is an odd power of two,
    // then radix-4 passes, each with its turns W^j, W^2j and W^3j in a row.
    FFirstRadix2 = bits % 2 == 1;
    for (std::size_t quarter = FFirstRadix2 ? 2 : 4; 4 * quarter <= half; quarter *= 4)
        for (std::size_t j = 0; j < quarter; ++j)
            for (std::size_t power = 1; power <= 3; ++power) {
                const double angle = -2 * std::numbers::pi * double(power * j) / double(4 * quarter);
                FPassTurns.push_back({std::cos(angle), std::sin(angle)});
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
    // The half-length signal's sample n, the even and odd inputs.
    const double* input = Input.data();
    const auto real = [input](std::size_t n) { return input[2 * n]; };
    const auto imaginary = [input](std::size_t n) { return input[2 * n + 1]; };
    // The first stage, whose turns are all 1, reads the samples in bit-
    // reversed order: position i + 1 holds the sample half / 2 after that of
    // position i (even i), and positions i + 2 and i + 3 those a quarter and
    // three quarters of half after it (i a multiple of 4).
    if (FFirstRadix2) {
        const std::size_t apart = half / 2;
        for (std::size_t i = 0; i < half; i += 2) {
            const std::size_t n = FReversed[i];
            const double ar = real(n), ai = imaginary(n), br = real(n + apart), bi = imaginary(n + apart);
            re[i] = ar + br;
            im[i] = ai + bi;
            re[i + 1] = ar - br;
            im[i + 1] = ai - bi;
        }
    } else {
        const std::size_t quarter = half / 4;
        for (std::size_t i = 0; i < half; i += 4) {
            const std::size_t n = FReversed[i];
            const double ar = real(n), ai = imaginary(n);
            const double br = real(n + 2 * quarter), bi = imaginary(n + 2 * quarter);
            const double cr = real(n + quarter), ci = imaginary(n + quarter);
            const double dr = real(n + 3 * quarter), di = imaginary(n + 3 * quarter);
            const double sumR = ar + br, sumI = ai + bi, differenceR = ar - br, differenceI = ai - bi;
            const double pairR = cr + dr, pairI = ci + di, crossR = cr - dr, crossI = ci - di;
            re[i] = sumR + pairR;
            im[i] = sumI + pairI;
            re[i + 2] = sumR - pairR;
            im[i + 2] = sumI - pairI;
            re[i + 1] = differenceR + crossI;
            im[i + 1] = differenceI - crossR;
            re[i + 3] = differenceR - crossI;
            im[i + 3] = differenceI + crossR;
        }
    }
    // Each radix-4 pass joins four transforms of `quarter` points, which
    // the bit-reversed order holds as those of the samples 0, 2, 1 and 3
    // modulo 4 (A0, A2, A1, A3 below): X[j + l quarter] = A0 + W^2j A2 (-1)^l
    // + (W^j A1 + W^3j A3 (-1)^l) (-i)^l, with W = e^(-2 pi i / (4 quarter)).
    const TComplex* turns = FPassTurns.data();
    for (std::size_t quarter = FFirstRadix2 ? 2 : 4; 4 * quarter <= half; quarter *= 4) {
        for (std::size_t start = 0; start < half; start += 4 * quarter) {
            double* r0 = re + start;
            double* i0 = im + start;
            double* r1 = r0 + quarter;
            double* i1 = i0 + quarter;
            double* r2 = r1 + quarter;
            double* i2 = i1 + quarter;
            double* r3 = r2 + quarter;
            double* i3 = i2 + quarter;
            for (std::size_t j = 0; j < quarter; ++j) {
                const TComplex w1 = turns[3 * j], w2 = turns[3 * j + 1], w3 = turns[3 * j + 2];
                const double br = w2.Re * r1[j] - w2.Im * i1[j], bi = w2.Re * i1[j] + w2.Im * r1[j];
                const double cr = w1.Re * r2[j] - w1.Im * i2[j], ci = w1.Re * i2[j] + w1.Im * r2[j];
                const double dr = w3.Re * r3[j] - w3.Im * i3[j], di = w3.Re * i3[j] + w3.Im * r3[j];
                const double sumR = r0[j] + br, sumI = i0[j] + bi, differenceR = r0[j] - br, differenceI = i0[j] - bi;
                const double pairR = cr + dr, pairI = ci + di, crossR = cr - dr, crossI = ci - di;
                r0[j] = sumR + pairR;
                i0[j] = sumI + pairI;
                r2[j] = sumR - pairR;
                i2[j] = sumI - pairI;
                // -i (cross) and +i (cross)
                r1[j] = differenceR + crossI;
                i1[j] = differenceI - crossR;
                r3[j] = differenceR - crossI;
                i3[j] = differenceI + crossR;
            }
        }
        turns += 3 * quarter;
    }
    // With Z the half transform, the even samples' transform is
    // (Z[k] + conj Z[-k]) / 2 and the odd samples' (Z[k] - conj Z[-k]) / 2i;
    // X[k] = even + e^(-2 pi i k / N) odd.
    // Bins k and half - k share their even and odd parts, conjugated, and
    // the turn of half - k is -conj(w), w that of k: X[half - k] =
    // conj(even - w odd).
    TComplex* output = Output.data();
    const TComplex* turn = FTurns.data();
    for (std::size_t k = 1; 2 * k <= half; ++k) {
        const std::size_t mirror = half - k;
        const double zr = re[k], zi = im[k], mr = re[mirror], mi = im[mirror];
        const double evenRe = 0.5 * (zr + mr), evenIm = 0.5 * (zi - mi);
        const double oddRe = 0.5 * (zi + mi), oddIm = -0.5 * (zr - mr);
        const TComplex w = turn[k];
        const double turnedRe = w.Re * oddRe - w.Im * oddIm, turnedIm = w.Re * oddIm + w.Im * oddRe;
        output[k] = {evenRe + turnedRe, evenIm + turnedIm};
        output[mirror] = {evenRe - turnedRe, turnedIm - evenIm};
    }
    // Bins 0 and half: the even part is Re Z[0], the odd Im Z[0], and the
    // turns 1 and -1.
    output[0] = {re[0] + im[0], 0.0};
    output[half] = {re[0] - im[0], 0.0};
}
