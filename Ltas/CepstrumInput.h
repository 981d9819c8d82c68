#pragma once

#include "Ltas/BlockReader.h"
#include "Ltas/Resampler.h"
#include "VoiceAnalysis/CepstralPeakProminence.h"

#include <optional>
#include <span>
#include <vector>

// The smoothed cepstral peak prominence of the command's blocks: they come at
// 16 000 Hz and the cepstrum takes 10 000 Hz, as Praat converts a recording
// before its cepstrogram.
class TCepstrumInput
{
public:
    TCepstrumInput();

    void Add(std::span<const double, TBlockReader::BlockLength> block);
    // The recording's CPPS in dB once the last block is in; empty when it is
    // shorter than one window.
    std::optional<double> Finish();

private:
    TResampler FResampler;
    TCepstralPeakProminence FProminence;
    std::vector<float> FBlock;
    std::vector<float> FConverted;
};
