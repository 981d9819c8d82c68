#pragma once

#include "Spectrum/SpectrumAnalysis.h"
#include "VoiceAnalysis/LevelBands.h"

#include <cstdint>
#include <span>
#include <vector>

// Where the noise gate of an average comes from.
struct TLtasGate
{
    enum class TRule {
        Recording, // from the levels of the whole recording, once it is read
        StartUp,   // calibrated on the first blocks, as the program does at start-up
        Given,     // Level, as given
    };
    TRule Rule = TRule::Recording;
    double Level = 0; // chart Y units, for Given
};

// How the spectra are averaged per point: the root of the mean square (the
// average power, in amplitude units) or the mean amplitude.
enum class TLtasMean {
    Power,
    Amplitude,
};

// The long-term average of the spectra of a run of blocks (TChartSpectrum or TVoiceSpectrum:
// WidePoints values each), taken over the blocks whose peak passes the noise
// gate. A block's peak is its largest value up to `gatePoints`, the points
// within the recording's own band, whatever the number of points averaged,
// so that a point's average does not depend on how many are shown.
//
// The recording's gate takes its noise level from the quietest tenth of the
// blocks that are not silent, with the program's headroom, but stays at
// least 20 dB below the loudest tenth, so a recording with no pause keeps
// its voice. The start-up gate is calibrated on the first blocks the
// way the program calibrates on its first ticks after start-up (one block
// standing for one tick). Once the gate is known it applies to every block.
class TLtasAverage
{
public:
    // numPoints: 1 .. WidePoints, the first points averaged; gatePoints the
    // same range.
    TLtasAverage(int numPoints, TLtasGate gate, TLtasMean mean = TLtasMean::Power,
                 int gatePoints = SpectrumAnalysis::WidePoints);

    // One block's spectrum, WidePoints values.
    void AddSpectrum(const std::vector<double>& spectrum);
    // After the last block: chooses the recording's gate, or ends a
    // calibration that the input cut short with the gate it has measured so
    // far. The results below need it.
    void Finish();

    double NoiseLevel() const { return FNoiseLevel; }
    TLtasGate::TRule GateRule() const { return FRule; }
    long long BlocksSeen() const { return FBlocksSeen; }
    long long BlocksUsed() const { return FBlocksUsed; }
    // Blocks whose every sample is 0.
    long long BlocksSilent() const { return FBlocksSilent; }
    // NumPoints values; empty when no block passed the gate.
    std::vector<double> Mean() const;
    // The same as power, the mean square itself for a power average (what
    // the measures take, not the root of it squared again); the square of
    // the mean amplitude otherwise.
    std::vector<double> MeanPower() const;

    // A weighted spectrum's peak as the chart's PeakY sees it for a trace
    // whose values are non-negative and whose element 0 is 0: the largest
    // value. (The chart widens an all-zero range to 0.001, which no integer
    // gate tells apart from 0.)
    static double Peak(std::span<const double> spectrum);

private:
    void endCalibration();
    void accumulate(const std::vector<double>& spectrum, double peak);
    void chooseRecordingGate();
    // The mean of the terms summed: of the squares or of the values.
    std::vector<double> meanTerms() const;

    int FNumPoints;
    int FGatePoints;
    TLtasGate::TRule FRule;
    TLtasMean FMean;
    double FNoiseLevel;
    std::int32_t FLevelCandidate = 0;
    std::int32_t FCalibratedLevel = 0; // the start-up rule's threshold while it calibrates
    bool FCalibrating;
    std::vector<std::vector<double>> FCalibrationSpectra; // held until the gate is known
    std::vector<double> FCalibrationPeaks;
    std::vector<double> FTerms; // what a spectrum adds to the sums: its values or their squares
    std::vector<double> FSum;
    TLevelBands FBands; // the recording's gate: sums by level until it is chosen
    long long FBlocksSeen = 0;
    long long FBlocksUsed = 0;
    long long FBlocksSilent = 0;
};
