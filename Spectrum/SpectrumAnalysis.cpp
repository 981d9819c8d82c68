#include "Spectrum/SpectrumAnalysis.h"

#include "FastFourier/FastFourier.h"
#include "Spectrum/SpectrumWeights.h"

namespace {

// The weights of the largest chart; a smaller one uses their start.
const TSpectrumWeights& Weights()
{
    // Built on the first call and kept until the program ends, so later calls only return the
    // reference.
    static const TSpectrumWeights weights(SpectrumAnalysis::WidePoints);
    return weights;
}

} // namespace

void SpectrumAnalysis::WriteWeightedSpectrum(const TFastFourier& fourier, std::span<double> trace)
{
    const TSpectrumWeights& weights = Weights();
    // Starting at 1 spares trace[0] and makes an empty trace a no-op; a trace longer than
    // WidePoints would read past the weights.
    for (int i = 1; i < int(trace.size()); ++i)
        trace[std::size_t(i)] = double(fourier.Amplitude(quint32(i)) * weights[i]);
}
