#pragma once

#include "VoiceAnalysis/GlottalPulses.h"

#include <optional>
#include <vector>

// The local jitter and shimmer of a recording's glottal pulses, as Praat's
// Get jitter (local): 0, 0, 0.0001, 0.02, 1.3 and Get shimmer (local): 0, 0,
// 0.0001, 0.02, 1.3, 1.6 read them, taken stretch by stretch in time order:
// - jitter: the mean difference between consecutive periods (each 0.1 ..
//   20 ms, neither more than 1.3 times the other) over the mean period (of
//   the periods from 0.1 to 20 ms not more than 1.3 times both neighbours);
// - shimmer: each pulse between two such periods has the root mean square
//   of the sound under a Hann window reaching a fifth of a period each side;
//   the mean difference between consecutive amplitudes (0.1 .. 20 ms apart,
//   neither more than 1.6 times the other) over the mean amplitude.
// Unlike Praat, a pulse's amplitude is taken only where its neighbours are
// pulses of the same stretch.
class TPerturbation
{
public:
    static constexpr double ShortestPeriod = 0.0001; // s
    static constexpr double LongestPeriod = 0.02;    // s
    static constexpr double MostPeriodFactor = 1.3;
    static constexpr double MostAmplitudeFactor = 1.6;

    // One stretch's pulses (after the last stretch's) and its sound.
    void Add(const std::vector<double>& pulses, const TGlottalPulses::TSound& sound);
    // In per cent; empty with too few periods.
    std::optional<double> JitterPct() const;
    std::optional<double> ShimmerPct() const;

private:
    // Praat's PointProcess_isPeriod: a period in range, unless it is more
    // than 1.3 times each neighbour it has (-1: none).
    static bool IsPeriod(double period, double before, double after);
    void addPulse(double seconds);
    void addAmplitude(double seconds, double amplitude);

    std::vector<double> FLast; // the last three pulses, oldest first
    double FDifferenceSum = 0;
    long long FDifferences = 0;
    double FPeriodSum = 0;
    long long FPeriods = 0;
    double FLastAmplitudeSeconds = -1e300, FLastAmplitude = 0;
    double FAmplitudeDifferenceSum = 0;
    long long FAmplitudeDifferences = 0;
    double FAmplitudeSum = 0;
    long long FAmplitudes = 0;
};
