/*
 * Builds a histogram of spectra by peak level, with a running sum of the spectra in each band. The
 * constructor lays out the edges, and Add files each spectrum under its peak. BandAt then turns a
 * share of the count into a band, and SumFrom totals the bands from a chosen one on. FSums is one
 * flat array, a row of FNumPoints per band.
 */
#include "VoiceAnalysis/LevelBands.h"

#include <algorithm>
#include <cmath>

namespace {

const double QuarterDecibel = std::pow(10.0, 0.25 / 20); // amplitude ratio
constexpr double LowestEdge = 0.01;                      // chart Y units
constexpr double TopEdge = 1 << 21;                      // chart Y units, beyond any sample the reader lets through

} // namespace

TLevelBands::TLevelBands(int numPoints)
    : FNumPoints(static_cast<std::size_t>(numPoints))
{
    FEdges.push_back(0);
    for (int step = 0; FEdges.back() < TopEdge; ++step)
        FEdges.push_back(LowestEdge * std::pow(QuarterDecibel, step));
    FSpectra.assign(FEdges.size(), 0);
    FSums.assign(FEdges.size() * FNumPoints, 0.0);
}

int TLevelBands::BandOf(double level) const
{
    // The first edge above the level, less one: level 0.01 equals edge 1, so it falls in band 1. A
    // negative level would give -1 and is raised to band 0.
    const auto above = std::upper_bound(FEdges.begin(), FEdges.end(), level);
    return std::max(0, static_cast<int>(above - FEdges.begin()) - 1);
}

void TLevelBands::Add(double peak, const std::vector<double>& values)
{
    const auto band = static_cast<std::size_t>(BandOf(peak));
    ++FSpectra[band];
    double* sum = FSums.data() + band * FNumPoints;
    for (std::size_t i = 0; i < FNumPoints; ++i)
        sum[i] += values[i];
}

int TLevelBands::BandAt(double fraction, int first) const
{
    long long total = 0;
    for (int band = first; band < Count(); ++band)
        total += Spectra(band);
    // With 3, 5 and 2 spectra from `first` on and fraction 0.5, the fifth is wanted; the running
    // count goes 3, 8, so the second band is returned.
    const auto wanted = static_cast<long long>(std::ceil(fraction * double(total)));
    long long below = 0;
    for (int band = first; band < Count(); ++band) {
        below += Spectra(band);
        if (below >= std::max(wanted, 1LL))
            return band;
    }
    return first;
}

long long TLevelBands::SumFrom(int first, std::vector<double>& sum) const
{
    sum.assign(FNumPoints, 0.0);
    long long spectra = 0;
    for (int band = first; band < Count(); ++band) {
        spectra += Spectra(band);
        const double* values = FSums.data() + std::size_t(band) * FNumPoints;
        for (std::size_t i = 0; i < FNumPoints; ++i)
            sum[i] += values[i];
    }
    return spectra;
}
