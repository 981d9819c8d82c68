#include "VoiceAnalysis/LtasAverage.h"

#include "Spectrum/NoiseGate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double NoiseFraction = 0.1;     // the quietest tenth of the blocks measures the noise
constexpr double VoiceFraction = 0.9;     // the loudest tenth measures the voice
constexpr double MostGateBelowVoice = 10; // amplitude ratio, 20 dB
constexpr double Headroom = 1.25;         // over the noise, as the program's calibration has it

} // namespace

TLtasAverage::TLtasAverage(int numPoints, TLtasGate gate, TLtasMean mean, int gatePoints)
    : FNumPoints(numPoints)
    , FGatePoints(gatePoints)
    , FRule(gate.Rule)
    , FMean(mean)
    , FNoiseLevel(gate.Rule == TLtasGate::TRule::Given ? gate.Level : 0)
    , FCalibrating(gate.Rule == TLtasGate::TRule::StartUp)
    , FTerms(std::size_t(numPoints), 0.0)
    , FSum(std::size_t(numPoints), 0.0)
    , FBands(gate.Rule == TLtasGate::TRule::Recording ? numPoints : 0)
{
}

void TLtasAverage::AddSpectrum(const std::vector<double>& spectrum)
{
    const double peak = Peak(std::span(spectrum).first(std::size_t(FGatePoints)));
    ++FBlocksSeen;
    if (peak == 0)
        ++FBlocksSilent;

    if (!FCalibrating) {
        accumulate(spectrum, peak);
        return;
    }
    // The program's calibration, one block per tick: the first blocks only
    // settle, the next ones measure.
    NoiseGate::MeasureStep(
        int(FBlocksSeen - 1), [peak] { return peak; }, FLevelCandidate, FCalibratedLevel);
    FCalibrationSpectra.emplace_back(spectrum.begin(), spectrum.begin() + FNumPoints);
    FCalibrationPeaks.push_back(peak);
    if (FBlocksSeen == NoiseGate::CalibrationLength)
        endCalibration();
}

void TLtasAverage::endCalibration()
{
    FCalibrating = false;
    FNoiseLevel = FCalibratedLevel;
    for (std::size_t i = 0; i < FCalibrationSpectra.size(); ++i)
        accumulate(FCalibrationSpectra[i], FCalibrationPeaks[i]);
    FCalibrationSpectra.clear();
    FCalibrationPeaks.clear();
}

void TLtasAverage::accumulate(const std::vector<double>& spectrum, double peak)
{
    // The program's gate: a peak below the threshold is noise, equal passes.
    if (FRule != TLtasGate::TRule::Recording && peak < FNoiseLevel)
        return;
    for (std::size_t i = 0; i < FTerms.size(); ++i)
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

std::vector<double> TLtasAverage::meanTerms() const
{
    if (FBlocksUsed == 0)
        return {};
    std::vector<double> mean = FSum;
    for (double& value : mean)
        value /= double(FBlocksUsed);
    return mean;
}

std::vector<double> TLtasAverage::Mean() const
{
    std::vector<double> mean = meanTerms();
    if (FMean == TLtasMean::Power)
        for (double& value : mean)
            value = std::sqrt(value);
    return mean;
}

std::vector<double> TLtasAverage::MeanPower() const
{
    std::vector<double> power = meanTerms();
    if (FMean == TLtasMean::Amplitude)
        for (double& value : power)
            value *= value;
    return power;
}

double TLtasAverage::Peak(std::span<const double> spectrum)
{
    return *std::max_element(spectrum.begin(), spectrum.end());
}
