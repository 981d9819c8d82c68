#pragma once

#include <array>
#include <span>
#include <vector>

// Halves a signal's sample rate, streamed: a half-band low-pass (31 taps
// of a Blackman-windowed sinc, every other one zero, so 16 products an
// output) and every other sample kept. Flat within 1 dB to a third of the
// input rate's Nyquist frequency, the band above it folds back attenuated:
// enough for a first look at a pitch below that, not for measurement.
class THalfRate
{
public:
    THalfRate();

    // Appends to `output` the samples `input` completes.
    void Process(std::span<const double> input, std::vector<double>& output);

private:
    static constexpr int Taps = 31;
    std::array<double, Taps> FTaps{};
    // The latest inputs twice over, so that the last Taps of them always
    // lie in a row, oldest first, from FNext + 1 on.
    std::array<double, 2 * Taps> FHistory{};
    int FNext = 0;
    long long FSeen = 0;
};
