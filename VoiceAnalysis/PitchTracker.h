#pragma once

#include "VoiceAnalysis/RealFourier.h"

#include <array>
#include <cstdint>
#include <vector>

// The fundamental frequency along a recording by Boersma's autocorrelation
// method (Proc. Institute of Phonetic Sciences 17, 1993), the one Praat's
// To Pitch uses, with its standard settings for 75 .. 600 Hz. It takes the
// Hann-windowed frames of TVoiceSpectrum: the autocorrelation is the inverse
// transform of a frame's power up to 4 kHz (at 8000 lags a second, the
// higher harmonics adding nothing to the fundamental's period), divided by
// the window's own autocorrelation; its highest peaks in the lag range are the voiced
// candidates, and a frame whose peak is quiet against the loudest of the
// recording leans to unvoiced. Once every frame is in, the path of least
// cost through the candidates (octave jumps and voicing changes cost) says
// which frames are voiced at what pitch.
class TPitchTracker
{
public:
    static constexpr double FloorHz = 75;
    static constexpr double CeilingHz = 600;

    TPitchTracker();

    // One frame: TVoiceSpectrum's BinPower and WindowPeak.
    void AddFrame(const std::vector<double>& binPower, double windowPeak);

    long long Frames() const { return static_cast<long long>(FPeaks.size()); }
    // The pitch of the voiced frames in hertz, in time order.
    std::vector<double> VoicedPitch() const;
    // The pitch of every frame in hertz, 0 where unvoiced.
    std::vector<double> FramePitch() const;

private:
    static constexpr int MostCandidates = 4; // voiced candidates kept per frame

    struct TCandidate
    {
        float Hertz = 0; // 0: no candidate
        float Strength = 0;
    };
    using TFrame = std::array<TCandidate, MostCandidates>;

    TFrame candidates(const std::vector<double>& correlation) const;

    TRealFourier FFourier;
    std::vector<double> FWindowCorrelation; // the Hann window's, normalised, by lag
    std::vector<double> FCorrelation;
    int FShortestLag;
    int FLongestLag;
    std::vector<TFrame> FFrames;
    std::vector<float> FPeaks;
};
