/*
 * Turns a block into the chart's weighted spectrum, reusing one transform and one result buffer.
 */
#include "VoiceAnalysis/ChartSpectrum.h"

#include "Spectrum/SpectrumAnalysis.h"

TChartSpectrum::TChartSpectrum()
    : FSpectrum(std::size_t(SpectrumAnalysis::WidePoints), 0.0)
{
    FFourier.SetNumSamples(SpectrumAnalysis::TransformLength);
}

const std::vector<double>& TChartSpectrum::Of(std::span<const double, BlockLength> block)
{
    // Only these real parts are rewritten; the other inputs keep what they hold.
    for (std::size_t i = 0; i < block.size(); ++i)
        FFourier.Input[i].Re = block[i];
    FFourier.Execute();
    SpectrumAnalysis::WriteWeightedSpectrum(FFourier, FSpectrum);
    return FSpectrum;
}
