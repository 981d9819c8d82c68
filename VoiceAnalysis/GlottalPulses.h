#pragma once

#include "VoiceAnalysis/PitchContour.h"

#include <span>
#include <vector>

// The glottal pulses of a voiced stretch, as Praat's
// Sound_Pitch_to_PointProcess_cc finds them: from the sound's largest
// excursion within a period of the stretch's middle, period by period
// outwards, each next pulse where a period of sound correlates best with the
// one before (0.8 .. 1.25 periods on, the peak improved by a parabola), the
// period read from the contour (linear between frames); a pulse counts where
// the correlation exceeds 0.3 and the sound there reaches a hundredth of the
// recording's peak (past the stretch's ends: 0.7 and 0.023).
//
// Differences from Praat: the sound is the command's 16 000 Hz signal
// rather than the file's; it is handed over one voiced stretch at a time
// with a margin each side (the caller may cut a very long stretch into
// consecutive ones to bound its memory).
class TGlottalPulses
{
public:
    // Samples at `rate` in any unit; sample i of the recording stands at
    // (i + 0.5) / rate seconds, First is the index of samples[0].
    struct TSound
    {
        std::span<const double> Samples;
        long long First = 0;
        double Rate = 0;
    };

    // The pulses, in time order, of the voiced stretch from `fromSeconds` to
    // `toSeconds` (the edges of its voiced frames); `peak`: the recording's
    // largest magnitude; lastRightSeconds: the last pulse the stretches
    // before added walking right (-1e300 before the first), updated.
    static std::vector<double> Of(const TSound& sound, const TPitchContour& contour, double fromSeconds,
                                  double toSeconds, double peak, double& lastRightSeconds);
};

// The voiced stretches of a contour as Praat's Pitch_getVoicedIntervalAfter
// takes them: from the first voiced frame's left edge to the last's right
// edge, clipped to the recording's `seconds`.
struct TVoicedStretch
{
    double FromSeconds = 0;
    double ToSeconds = 0;

    static std::vector<TVoicedStretch> Of(const TPitchContour& contour, double seconds);
};
