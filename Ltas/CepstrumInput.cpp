/*
 * Scales samples, resamples them and passes them on to the cepstrum. Add takes the signal piece by
 * piece, and Finish comes last, as it drains the resampler.
 */
#include "Ltas/CepstrumInput.h"

#include <algorithm>

namespace {

constexpr double FullScale = 32768; // the blocks' 16-bit sample units

} // namespace

TCepstrumInput::TCepstrumInput()
    : FResampler(TBlockReader::SampleRate, TCepstralPeakProminence::SampleRate)
{
}

void TCepstrumInput::Add(std::span<const double> samples)
{
    // The cepstrum takes 1 at full scale.
    FBlock.resize(samples.size());
    std::transform(samples.begin(), samples.end(), FBlock.begin(),
                   [](double sample) { return float(sample / FullScale); });
    FConverted.clear();
    FResampler.Process(FBlock, FConverted);
    FProminence.Add(FConverted);
}

TFrameMean TCepstrumInput::Finish()
{
    // The samples of the last Add are still here and would be counted twice.
    FConverted.clear();
    FResampler.Flush(FConverted);
    FProminence.Add(FConverted);
    return FProminence.Finish();
}
