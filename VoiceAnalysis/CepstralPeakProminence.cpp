#include "VoiceAnalysis/CepstralPeakProminence.h"

#include "VoiceAnalysis/PraatGaussian.h"

#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr double EmphasisFromHz = 50;
constexpr double FloorHz = 60, CeilingHz = 330; // where the peak is looked for
constexpr int Points = TCepstralPeakProminence::TransformLength / 2 + 1;
constexpr double QuefrencyStep = 1.0 / TCepstralPeakProminence::SampleRate; // s
constexpr int TimeNeighbours = 2;                                           // windows each side in the 10 ms average
constexpr int QuefrencyNeighbours = 5;                                      // points each side in the 1 ms average
constexpr double PowerFloor = 1e-300; // keeps the logarithm of an empty bin finite
// The transform's bins in Praat's units, the sum times the sampling
// interval: the zero quefrency, which the quefrency average spreads into
// the first points of the trend line's fit, is then Praat's.
constexpr double BinScale = 1.0 / TCepstralPeakProminence::SampleRate;

} // namespace

TCepstralPeakProminence::TCepstralPeakProminence()
    : FGaussian(PraatGaussian(WindowLength))
    , FFourier(TransformLength)
    , FProminence(Points, QuefrencyStep, FloorHz, CeilingHz)
    , FEmphasis(std::exp(-2 * std::numbers::pi * EmphasisFromHz / SampleRate))
    , FSmoothed(Points)
    , FQuefrencySmoothed(Points)
{
}

void TCepstralPeakProminence::Add(std::span<const float> samples)
{
    for (const float sample : samples) {
        const double emphasised = sample - FEmphasis * FLastSample;
        FLastSample = sample;
        FRing.push_back(emphasised);
        if (FRing.size() - FRingStart == WindowLength) {
            analyseWindow();
            FRingStart += Step;
            if (FRingStart >= WindowLength) {
                FRing.erase(FRing.begin(), FRing.begin() + std::ptrdiff_t(FRingStart));
                FRingStart = 0;
            }
        }
    }
}

void TCepstralPeakProminence::analyseWindow()
{
    const double* window = FRing.data() + FRingStart;
    const double mean = std::accumulate(window, window + WindowLength, 0.0) / WindowLength;
    std::fill(FFourier.Input.begin(), FFourier.Input.end(), 0.0);
    for (std::size_t i = 0; i < WindowLength; ++i)
        FFourier.Input[i] = (window[i] - mean) * FGaussian[i];
    FFourier.Execute();
    // The log spectrum is real and even, so its inverse transform is the
    // forward one of the same values mirrored.
    std::vector<double> logPower(Points);
    for (std::size_t k = 0; k < Points; ++k) {
        const TComplex& bin = FFourier.Output[k];
        logPower[k] = std::log(BinScale * BinScale * (bin.Re * bin.Re + bin.Im * bin.Im) + PowerFloor);
    }
    for (std::size_t k = 0; k < Points; ++k)
        FFourier.Input[k] = logPower[k];
    for (std::size_t k = Points; k < TransformLength; ++k)
        FFourier.Input[k] = logPower[TransformLength - k];
    FFourier.Execute();
    std::vector<double> cepstrum(Points);
    for (std::size_t q = 0; q < Points; ++q) {
        const double value = FFourier.Output[q].Re / TransformLength;
        cepstrum[q] = value * value;
    }
    FCepstra.push_back(std::move(cepstrum));
    if (FCepstra.size() > std::size_t(TimeNeighbours + 1) + FNextSmoothed)
        smoothOldest();
}

// Smooths the next window with the cepstra of the windows within 4 ms of
// it (those there are) and adds its prominence.
void TCepstralPeakProminence::smoothOldest()
{
    const bool measured = FWindowsSeen++ % ProminenceEvery == 0;
    if (!measured) {
        dropOldest();
        return;
    }
    const std::size_t first = FNextSmoothed > std::size_t(TimeNeighbours) ? FNextSmoothed - TimeNeighbours : 0;
    const std::size_t end = std::min(FCepstra.size(), FNextSmoothed + TimeNeighbours + 1);
    std::fill(FSmoothed.begin(), FSmoothed.end(), 0.0);
    for (std::size_t w = first; w < end; ++w)
        for (std::size_t q = 0; q < Points; ++q)
            FSmoothed[q] += FCepstra[w][q];
    for (double& value : FSmoothed)
        value /= double(end - first);
    for (int q = 0; q < Points; ++q) {
        double sum = 0, weights = 0;
        for (int d = -QuefrencyNeighbours; d <= QuefrencyNeighbours; ++d) {
            const int at = q + d;
            if (at < 0 || at >= Points)
                continue;
            const double weight = std::abs(d) == QuefrencyNeighbours ? 0.5 : 1.0;
            sum += weight * FSmoothed[static_cast<std::size_t>(at)];
            weights += weight;
        }
        FQuefrencySmoothed[std::size_t(q)] = sum / weights;
    }
    FProminences.Add(FProminence.Of(FQuefrencySmoothed));
    dropOldest();
}

// Moves on to the next window, keeping only the cepstra it still averages with.
void TCepstralPeakProminence::dropOldest()
{
    ++FNextSmoothed;
    while (FNextSmoothed > std::size_t(TimeNeighbours)) {
        FCepstra.pop_front();
        --FNextSmoothed;
    }
}

TFrameMean TCepstralPeakProminence::Finish()
{
    while (FNextSmoothed < FCepstra.size())
        smoothOldest();
    return FProminences;
}
