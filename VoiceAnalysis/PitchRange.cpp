/*
 * Sets up a coarse first pitch pass and derives a voice's floor and ceiling from its result,
 * leaving out unvoiced frames, whose zeros would pull the quartiles down.
 */
#include "VoiceAnalysis/PitchRange.h"

#include "VoiceAnalysis/VoiceMeasures.h"

#include <algorithm>

TPitchSettings TPitchRange::FirstLook()
{
    TPitchSettings settings = TPitchSettings::Autocorrelation(FirstLookFloorHz, FirstLookCeilingHz);
    settings.TimeStepSeconds = FirstLookStepSeconds;
    settings.Refine = false;
    return settings;
}

std::optional<TPitchRange> TPitchRange::OfVoice(const TPitchContour& firstLook)
{
    std::vector<double> voiced;
    std::copy_if(firstLook.Hertz.begin(), firstLook.Hertz.end(), std::back_inserter(voiced),
                 [](double hertz) { return hertz > 0; });
    if (voiced.empty())
        return std::nullopt;
    std::sort(voiced.begin(), voiced.end());
    // Quartiles of 100 and 140 Hz give 75 to 245 Hz.
    return TPitchRange{FloorShare * Quantile(voiced, 0.25), CeilingShare * Quantile(voiced, 0.75)};
}
