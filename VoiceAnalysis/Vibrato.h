#pragma once

#include "VoiceAnalysis/PitchContour.h"

#include <optional>

// The vibrato of the held notes of a pitch contour: in each voiced stretch
// long enough to hold three swings of the slowest vibrato, the pitch in
// cents about its straight course (a line fitted to the stretch), averaged
// over 40 ms against the frame-to-frame unrest of the pitch (the swing this
// takes off a sine of the rate found is given back); the
// swings between its upward crossings of that course give the rate (swings
// a second) and the extent (half the peak-to-peak swing, the peaks improved
// by a parabola). A stretch counts as vibrato when its swings are regular
// (their lengths within a third of their mean), their rate in the range of
// a singer's vibrato and their extent more than a straight tone's unrest.
// Both are the means over the swings of the stretches that count; empty
// when none does (a straight tone, speech).
struct TVibrato
{
    static constexpr double LowestHz = 3.5;  // the slowest vibrato looked for
    static constexpr double HighestHz = 9.0; // the fastest
    static constexpr double LeastCents = 10; // less is a straight tone's unrest
    static constexpr double MostIrregularity = 0.33;

    std::optional<double> RateHz;
    std::optional<double> ExtentCents;

    static TVibrato Of(const TPitchContour& contour);
};
