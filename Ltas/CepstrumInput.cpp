#include "Ltas/CepstrumInput.h"

TCepstrumInput::TCepstrumInput()
    : FResampler(TBlockReader::SampleRate, TCepstralPeakProminence::SampleRate)
    , FBlock(TBlockReader::BlockLength)
{
}

void TCepstrumInput::Add(std::span<const double, TBlockReader::BlockLength> block)
{
    std::copy(block.begin(), block.end(), FBlock.begin());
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
