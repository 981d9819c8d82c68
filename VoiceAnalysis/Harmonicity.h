#pragma once

#include "VoiceAnalysis/FrameMean.h"
#include "VoiceAnalysis/PitchAnalysis.h"

#include <span>

// The harmonics-to-noise ratio of a recording as Praat's To Harmonicity
// (cc): 0.01, 75, 0.1, 1.0 and Get mean give it: the cross-correlation
// pitch analysis with those settings (TPitchSettings::Harmonicity), each
// voiced frame's strength r as 10 log10 (r / (1 - r)) dB, the mean over the
// voiced frames. It takes the samples as they come; unlike Praat, the
// silence threshold is taken against the loudest sample so far (see
// TPitchAnalysis).
class THarmonicity
{
public:
    static constexpr double TimeStepSeconds = 0.01;
    static constexpr double FloorHz = 75;
    static constexpr double SilenceThreshold = 0.1;
    static constexpr double PeriodsPerWindow = 1.0;

    // totalSamples: the recording's length at `sampleRate`.
    THarmonicity(double sampleRate, long long totalSamples);

    void Add(std::span<const double> samples);
    // The voiced frames' ratios in dB once the last samples are in.
    TFrameMean Finish();

private:
    TPitchAnalysis FAnalysis;
};
