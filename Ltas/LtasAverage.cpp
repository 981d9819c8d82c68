#include "Ltas/LtasAverage.h"

#include "Spectrum/NoiseGate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double NoiseFraction = 0.1;     // the quietest tenth of the blocks measures the noise
constexpr double VoiceFraction = 0.9;     // the loudest tenth measures the voice
constexpr double MostGateBelowVoice = 10; // amplitude ratio, 20 dB
constexpr double Headroom = 1.25;         // over the noise, as the program's calibration has it

} // namespace

TLtasAverage::TLtasAverage(int numPoints, TLtasGate gate, TLtasMean mean)
    : FNumPoints(numPoints)
    , FRule(gate.Rule)
    , FMean(mean)
    , FNoiseLevel(gate.Rule == TLtasGate::TRule::Given ? gate.Level : 0)
    , FCalibrating(gate.Rule == TLtasGate::TRule::StartUp)
    , FSpectrum(std::size_t(numPoints), 0.0)
    , FTerms(std::size_t(numPoints), 0.0)
    , FSum(std::size_t(numPoints), 0.0)
    , FBands(gate.Rule == TLtasGate::TRule::Recording ? numPoints : 0)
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
    if (Peak(FSpectrum) == 0)
        ++FBlocksSilent;

    if (!FCalibrating) {
        accumulate(FSpectrum);
        return;
    }
    // The program's calibration, one block per tick: the first blocks only
    // settle, the next ones measure.
    NoiseGate::MeasureStep(int(FBlocksSeen - 1), [this] { return Peak(FSpectrum); }, FLevelCandidate, FCalibratedLevel);
    FCalibrationSpectra.push_back(FSpectrum);
    if (FBlocksSeen == NoiseGate::CalibrationLength)
        endCalibration();
}

void TLtasAverage::endCalibration()
{
    FCalibrating = false;
    FNoiseLevel = FCalibratedLevel;
    for (const std::vector<double>& spectrum : FCalibrationSpectra)
        accumulate(spectrum);
    FCalibrationSpectra.clear();
}

void TLtasAverage::accumulate(const std::vector<double>& spectrum)
{
    const double peak = Peak(spectrum);
    // The program's gate: a peak below the threshold is noise, equal passes.
    if (FRule != TLtasGate::TRule::Recording && peak < FNoiseLevel)
        return;
    for (std::size_t i = 0; i < spectrum.size(); ++i)
        FTerms[i] = FMean == TLtasMean::Power ? spectrum[i] * spectrum[i] : spectrum[i];
    if (FRule == TLtasGate::TRule::Recording) {
        FBands.Add(peak, FTerms);
        return;
    }
    for (std::size_t i = 0; i < FTerms.size(); ++i)
        FSum[i] += FTerms[i];
    ++FBlocksUsed;
}

void TLtasAverage::Finish()
{
    if (FCalibrating)
        endCalibration();
    if (FRule == TLtasGate::TRule::Recording)
        chooseRecordingGate();
}

void TLtasAverage::chooseRecordingGate()
{
    // Band 0 holds the silent blocks, which tell nothing of the noise.
    const int noiseBand = FBands.BandAt(NoiseFraction, 1);
    const int voiceBand = FBands.BandAt(VoiceFraction, 1);
    const double noise = FBands.Edge(std::min(noiseBand + 1, FBands.Count() - 1));
    const double gate = std::min(noise * Headroom, FBands.Edge(voiceBand) / MostGateBelowVoice);
    // On an edge, so that the bands from it on are exactly the blocks that pass.
    const int first = std::max(1, FBands.BandOf(gate));
    FNoiseLevel = FBands.Edge(first);
    FBlocksUsed = FBands.SumFrom(first, FSum);
}

std::vector<double> TLtasAverage::Mean() const
{
    if (FBlocksUsed == 0)
        return {};
    std::vector<double> mean = FSum;
    for (double& value : mean) {
        value /= double(FBlocksUsed);
        if (FMean == TLtasMean::Power)
            value = std::sqrt(value);
    }
    return mean;
}

double TLtasAverage::Peak(const std::vector<double>& spectrum)
{
    return *std::max_element(spectrum.begin(), spectrum.end());
}
