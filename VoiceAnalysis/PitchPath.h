#pragma once

#include "VoiceAnalysis/PitchCandidates.h"
#include "VoiceAnalysis/PitchContour.h"
#include "VoiceAnalysis/PitchSettings.h"

#include <cstdint>
#include <deque>
#include <vector>

// Praat's pitch path finder (Pitch_pathFinder) taken frame by frame: the
// path through the frames' candidates of the highest summed strength, where
// a candidate's strength loses the octave cost per octave under the
// ceiling, an unvoiced candidate is as strong as the voicing threshold plus
// what the frame lacks of the silence threshold, and each step between
// frames pays the voiced/unvoiced cost or the octave-jump cost per octave
// (both scaled to a 10 ms step). Praat holds every frame until the end;
// this holds only the frames whose choice is still open: once every
// path still in the running passes through one candidate, the frames up to
// it are settled and handed on, as the end's path passes there too. A
// stretch still open after MostOpenFrames (not met in speech or song, whose
// silences and steady tones settle the path within frames) is settled by
// the best path so far, where Praat might have chosen otherwise.
class TPitchPath
{
public:
    static constexpr std::size_t MostOpenFrames = 8192;

    // ceilingHz: the analysis's, clipped to the Nyquist frequency.
    TPitchPath(const TPitchSettings& settings, double ceilingHz, double stepSeconds);

    // The next frame; intensity: its local peak against the recording's, 0 .. 1.
    void Add(const TPitchFrame& frame, double intensity);
    // Settles the rest, from the best candidate of the last frame.
    void Finish();
    // The contour the settled frames go to: each frame's chosen candidate,
    // Hertz 0 where unvoiced (a candidate at or above the ceiling counts as
    // unvoiced), in time order.
    TPitchContour& Contour() { return FContour; }

private:
    struct TOpenFrame
    {
        std::vector<TPitchCandidate> Candidates;
        std::vector<std::uint16_t> Previous; // each candidate's best predecessor
    };
    static constexpr std::size_t SettleEvery = 32; // frames between looks for a settled stretch

    bool voiced(double hertz) const { return hertz > 0 && hertz < FCeilingHz; }
    void settleWhereMerged();
    // Hands on the oldest `frames` open frames along the path that reaches
    // candidate `candidate` of open frame `last`.
    void settle(std::size_t frames, std::size_t last, std::size_t candidate);

    double FCeilingHz;
    double FSilenceThreshold, FVoicingThreshold, FOctaveCost;
    double FOctaveJumpCost, FVoicedUnvoicedCost; // per step
    std::deque<TOpenFrame> FOpen;
    std::vector<double> FDelta; // the best path's sum into each candidate of the newest frame
    std::vector<double> FNext;
    TPitchContour FContour;
};
