#pragma once

#include "FastFourier/FastFourier.h"
#include "Spectrum/SpectrumAnalysis.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The long-term average spectrum of a run of 512-sample blocks: each block
// is transformed and weighted as the program's analysis tick does it (1024
// points with zero padding, bins 1 .. NumPoints - 1 weighted, bin 0 left 0),
// and the mean is taken over the blocks whose peak passes the noise gate.
//
// The gate is either given, or calibrated on the first blocks the way the
// program calibrates on its first ticks after start-up (one block standing
// for one tick). Once the gate is known it applies to every block, the
// calibration blocks included.
class TLtasAverage
{
public:
    static constexpr int BlockLength = SoundFormat::BlockLength; // samples per block

    // numPoints: 256 (0 .. 4000 Hz) or 512 (0 .. 8000 Hz); gate: a fixed
    // threshold in chart Y units, or none to calibrate one.
    TLtasAverage(int numPoints, std::optional<std::int32_t> gate);

    void AddBlock(std::span<const double, BlockLength> block);
    // After the last block: ends a calibration that the input cut short,
    // with the gate it has measured so far. The results below need it.
    void Finish();

    // The gate: given, or calibrated.
    std::int32_t NoiseLevel() const { return FNoiseLevel; }
    bool GateCalibrated() const { return !FFixedGate; }
    long long BlocksSeen() const { return FBlocksSeen; }
    long long BlocksUsed() const { return FBlocksUsed; }
    // NumPoints values; empty when no block passed the gate.
    std::vector<double> Mean() const;

    // A weighted spectrum's peak as the chart's PeakY sees it for a trace
    // whose values are non-negative and whose element 0 is 0: the largest
    // value. (The chart widens an all-zero range to 0.001, which no integer
    // gate tells apart from 0.)
    static double Peak(const std::vector<double>& spectrum);

private:
    void endCalibration();
    void accumulate(const std::vector<double>& spectrum);

    int FNumPoints;
    bool FFixedGate;
    std::int32_t FNoiseLevel;
    std::int32_t FLevelCandidate = 0;
    bool FCalibrating;
    std::vector<std::vector<double>> FCalibrationSpectra; // held until the gate is known
    TFastFourier FFourier;
    std::vector<double> FSpectrum;
    std::vector<double> FSum;
    long long FBlocksSeen = 0;
    long long FBlocksUsed = 0;
};
