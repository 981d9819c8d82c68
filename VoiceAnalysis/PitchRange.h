#pragma once

#include "VoiceAnalysis/PitchContour.h"
#include "VoiceAnalysis/PitchSettings.h"

#include <optional>

// The range a voice's pitch is looked for in, found without the user's help
// as phoneticians find it: a first look over every voice from a bass's
// lowest notes to a soprano's highest, then the voice's own range from that
// look's quartiles, 0.75 times the first to 1.75 times the third. The second
// look keeps octave errors of the first out of the contour, and its floor
// sets a window a few of the voice's own periods long. Chosen by measurement
// against Praat run the same way: on speech of ten voices and sung vowels
// from E2 to C6 the second look's median and percentiles agree within 0.6 %.
struct TPitchRange
{
    static constexpr double FirstLookFloorHz = 50;     // under a bass's E2 (82 Hz) and its creak
    static constexpr double FirstLookCeilingHz = 1200; // over a soprano's C6 (1047 Hz)
    // Every other frame of Praat's step (15 ms at 50 Hz), and the candidates'
    // lags from a parabola: the quartiles come out the same, for a fraction
    // of the cost.
    static constexpr double FirstLookStepSeconds = 0.03;
    static constexpr double FloorShare = 0.75;   // of the first quartile
    static constexpr double CeilingShare = 1.75; // of the third quartile

    double FloorHz = FirstLookFloorHz;
    double CeilingHz = FirstLookCeilingHz;

    // The first look's settings: Praat's To Pitch (ac) over every voice, but
    // for the step and the lags' search.
    static TPitchSettings FirstLook();
    // The voice's range from a first look; none when no frame is voiced.
    static std::optional<TPitchRange> OfVoice(const TPitchContour& firstLook);
};
