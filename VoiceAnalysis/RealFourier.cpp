#include "VoiceAnalysis/RealFourier.h"

#include <cmath>
#include <numbers>

TRealFourier::TRealFourier(int length)
    : Input(std::size_t(length), 0.0)
    , Output(std::size_t(length / 2 + 1))
    , FTurns(std::size_t(length / 2 + 1))
{
    FHalf.SetNumSamples(quint32(length / 2));
    for (std::size_t k = 0; k < FTurns.size(); ++k) {
        const double angle = 2 * std::numbers::pi * double(k) / length;
        FTurns[k] = {std::cos(angle), std::sin(angle)};
    }
}

void TRealFourier::Execute()
{
    const std::size_t half = FHalf.NumSamples();
    for (std::size_t n = 0; n < half; ++n)
        FHalf.Input[n] = {Input[2 * n], Input[2 * n + 1]};
    FHalf.Transform(TFastFourier::FullTurn);
    // With Z the half transform, the even samples' transform is
    // (Z[k] + conj Z[-k]) / 2 and the odd samples' (Z[k] - conj Z[-k]) / 2i;
    // X[k] = even + e^(2 pi i k / N) odd.
    for (std::size_t k = 0; k <= half; ++k) {
        // Z is periodic in `half`: Z[half] is Z[0].
        const TComplex& z = FHalf.Output[k == half ? 0 : k];
        const TComplex& m = FHalf.Output[k == 0 ? 0 : half - k];
        const double evenRe = 0.5 * (z.Re + m.Re), evenIm = 0.5 * (z.Im - m.Im);
        const double oddRe = 0.5 * (z.Im + m.Im), oddIm = -0.5 * (z.Re - m.Re);
        const TComplex& w = FTurns[k];
        Output[k] = {evenRe + w.Re * oddRe - w.Im * oddIm, evenIm + w.Re * oddIm + w.Im * oddRe};
    }
}
