#include "VoiceAnalysis/VoiceSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TVoiceSpectrum::TVoiceSpectrum()
    : FWindow(std::size_t(WindowLength))
    , FSamples(std::size_t(WindowLength), 0.0)
    , FFourier(TransformLength)
    , FBinPower(std::size_t(TransformLength / 2 + 1), 0.0)
    , FSpectrum(std::size_t(SpectrumAnalysis::WidePoints), 0.0)
{
    for (std::size_t n = 0; n < FWindow.size(); ++n) {
        FWindow[n] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(n) / WindowLength);
        FWindowEnergy += FWindow[n] * FWindow[n];
    }
}

bool TVoiceSpectrum::Add(std::span<const double, BlockLength> block)
{
    std::copy(FSamples.begin() + BlockLength, FSamples.end(), FSamples.begin());
    std::copy(block.begin(), block.end(), FSamples.end() - BlockLength);
    // Each block's peak once, not once per window that holds it.
    std::copy(FBlockPeaks.begin() + 1, FBlockPeaks.end(), FBlockPeaks.begin());
    double peak = 0;
    for (double sample : block)
        peak = std::max(peak, std::abs(sample));
    FBlockPeaks.back() = peak;
    FFresh += BlockLength;
    FHeld = std::min(FHeld + BlockLength, WindowLength);
    if (FFresh < Step)
        return false;
    FFresh = 0;
    transform();
    return true;
}

void TVoiceSpectrum::transform()
{
    // The mean of the recording's samples in the window is taken off first:
    // a recorder's constant offset would otherwise be the strongest level at
    // 0 Hz and leak into the points above it through the taper. The silence
    // before the recording stays silence about that mean, so the offset
    // makes no step where the recording starts.
    const auto silent = std::size_t(WindowLength - FHeld);
    double mean = 0;
    for (std::size_t n = silent; n < FSamples.size(); ++n)
        mean += FSamples[n];
    mean /= double(FHeld);
    for (std::size_t n = 0; n < FSamples.size(); ++n)
        FFourier.Input[n] = n < silent ? 0.0 : (FSamples[n] - mean) * FWindow[n];
    FWindowPeak = *std::max_element(FBlockPeaks.begin(), FBlockPeaks.end());
    FFourier.Execute();

    // Parseval: the bins' power over TransformLength * window energy is the
    // mean square; every bin but 0 and the last stands for its mirror too.
    const double scale = 1.0 / (double(TransformLength) * FWindowEnergy);
    for (std::size_t j = 0; j < FBinPower.size(); ++j) {
        const TComplex& bin = FFourier.Output[j];
        FBinPower[j] = 2 * scale * (bin.Re * bin.Re + bin.Im * bin.Im);
    }
    FBinPower.front() /= 2;
    FBinPower.back() /= 2;
    // A point's band runs half a point either side of it; a bin on the edge
    // between two points is shared. Point 0 has no bins below 0 Hz.
    static_assert(BinsPerPoint == 2);
    const double* power = FBinPower.data();
    FSpectrum[0] = std::sqrt(power[0] + 0.5 * power[1]);
    for (std::size_t k = 1; k < FSpectrum.size(); ++k) {
        const double* p = power + k * BinsPerPoint - 1;
        FSpectrum[k] = std::sqrt(0.5 * p[0] + p[1] + 0.5 * p[2]);
    }
}
