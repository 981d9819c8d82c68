#pragma once

#include <vector>

// Spectra summed by the level of their peak, so that a noise gate can be
// chosen once a whole recording has been seen without keeping its blocks.
// Band k holds the spectra whose peak lies in [Edge(k), Edge(k + 1)), the
// last band everything above. The edges (chart Y units) are 0, then a
// quarter decibel apart from 0.01, below the peak of a block of 16-bit
// rounding noise, so band 0 holds only silence. A gate placed on an edge
// keeps exactly the bands from that edge on.
class TLevelBands
{
public:
    explicit TLevelBands(int numPoints);

    // Adds `values` (numPoints of them) to the band of `peak`.
    void Add(double peak, const std::vector<double>& values);

    int Count() const { return static_cast<int>(FEdges.size()); }
    double Edge(int band) const { return FEdges[static_cast<std::size_t>(band)]; }
    long long Spectra(int band) const { return FSpectra[static_cast<std::size_t>(band)]; }
    // The band of `level`: the last whose edge is at most `level`.
    int BandOf(double level) const;
    // Among the spectra of bands `first` and above, the band that holds the
    // one at `fraction` (0 .. 1) of the way from the quietest to the
    // loudest; `first` when there is none.
    int BandAt(double fraction, int first) const;
    // The sum of the values of bands `first` and above into `sum`; returns
    // how many spectra it holds.
    long long SumFrom(int first, std::vector<double>& sum) const;

private:
    std::size_t FNumPoints;
    std::vector<double> FEdges;
    std::vector<long long> FSpectra; // per band
    std::vector<double> FSums;       // per band, FNumPoints values each
};
