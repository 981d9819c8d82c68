#include "Ltas/LtasAverage.h"

#include "Spectrum/NoiseGate.h"

#include <algorithm>

TLtasAverage::TLtasAverage(int numPoints, std::optional<std::int32_t> gate)
    : FNumPoints(numPoints)
    , FFixedGate(gate.has_value())
    , FNoiseLevel(gate.value_or(0))
    , FCalibrating(!gate.has_value())
    , FSpectrum(std::size_t(numPoints), 0.0)
    , FSum(std::size_t(numPoints), 0.0)
{
    FFourier.SetNumSamples(SpectrumAnalysis::TransformLength);
}

void TLtasAverage::AddBlock(std::span<const double, BlockLength> block)
{
    for (std::size_t i = 0; i < block.size(); ++i)
        FFourier.Input[i].Re = block[i];
    FFourier.Execute();
    SpectrumAnalysis::WriteWeightedSpectrum(FFourier, FSpectrum);
    ++FBlocksSeen;

    if (!FCalibrating) {
        accumulate(FSpectrum);
        return;
    }
    // The program's calibration, one block per tick: the first blocks only
    // settle, the next ones measure.
    NoiseGate::MeasureStep(int(FBlocksSeen - 1), [this] { return Peak(FSpectrum); }, FLevelCandidate, FNoiseLevel);
    FCalibrationSpectra.push_back(FSpectrum);
    if (FBlocksSeen == NoiseGate::CalibrationLength)
        endCalibration();
}

void TLtasAverage::endCalibration()
{
    FCalibrating = false;
    for (const std::vector<double>& spectrum : FCalibrationSpectra)
        accumulate(spectrum);
    FCalibrationSpectra.clear();
}

void TLtasAverage::accumulate(const std::vector<double>& spectrum)
{
    // The program's gate: a peak below the threshold is noise, equal passes.
    if (Peak(spectrum) < FNoiseLevel)
        return;
    for (std::size_t i = 0; i < spectrum.size(); ++i)
        FSum[i] += spectrum[i];
    ++FBlocksUsed;
}

void TLtasAverage::Finish()
{
    if (FCalibrating)
        endCalibration();
}

std::vector<double> TLtasAverage::Mean() const
{
    if (FBlocksUsed == 0)
        return {};
    std::vector<double> mean = FSum;
    for (double& value : mean)
        value /= double(FBlocksUsed);
    return mean;
}

double TLtasAverage::Peak(const std::vector<double>& spectrum)
{
    return *std::max_element(spectrum.begin(), spectrum.end());
}
