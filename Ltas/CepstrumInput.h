#pragma once

#include "Ltas/BlockReader.h"
#include "Ltas/Resampler.h"
#include "VoiceAnalysis/CepstralPeakProminence.h"

#include <span>
#include <vector>

// The smoothed cepstral peak prominence of the command's samples: they come at
// 16 000 Hz and the cepstrum takes 10 000 Hz, as Praat converts a recording
// before its cepstrogram.
class TCepstrumInput
{
public:
    TCepstrumInput();

    void Add(std::span<const double> samples);
    // The windows' prominences in dB once the last samples are in.
    TFrameMean Finish();

private:
    TResampler FResampler;
    TCepstralPeakProminence FProminence;
    std::vector<float> FBlock;
    std::vector<float> FConverted;
};
