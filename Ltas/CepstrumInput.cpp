#include "Ltas/CepstrumInput.h"

#include <algorithm>

namespace {

constexpr double FullScale = 32768; // the blocks' 16-bit sample units

} // namespace

TCepstrumInput::TCepstrumInput()
    : FResampler(TBlockReader::SampleRate, TCepstralPeakProminence::SampleRate)
    , FBlock(TBlockReader::BlockLength)
{
}

void TCepstrumInput::Add(std::span<const double, TBlockReader::BlockLength> block)
{
    // The cepstrum takes 1 at full scale.
    std::transform(block.begin(), block.end(), FBlock.begin(), [](double sample) { return float(sample / FullScale); });
    FConverted.clear();
    FResampler.Process(FBlock, FConverted);
    FProminence.Add(FConverted);
}

std::optional<double> TCepstrumInput::Finish()
{
    FConverted.clear();
    FResampler.Flush(FConverted);
    FProminence.Add(FConverted);
    return FProminence.Finish();
}
