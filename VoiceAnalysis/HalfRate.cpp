/*
 * Designs the half-band filter once, then runs it over a stream, computing a sum only for every
 * second input. History and parity live in the object, so a signal may arrive in pieces of any
 * length.
 */
#include "VoiceAnalysis/HalfRate.h"

#include <cmath>
#include <numbers>

THalfRate::THalfRate()
{
    constexpr double Pi = std::numbers::pi;
    constexpr int middle = Taps / 2;
    double sum = 0;
    for (int n = 0; n < Taps; ++n) {
        const int k = n - middle;
        // 0.5 is the limit of the sinc at k = 0; k = 1 gives 1 / Pi, about 0.318.
        const double sinc = k == 0 ? 0.5 : std::sin(Pi * k / 2) / (Pi * k);
        const double window = 0.42 - 0.5 * std::cos(2 * Pi * n / (Taps - 1)) + 0.08 * std::cos(4 * Pi * n / (Taps - 1));
        FTaps[std::size_t(n)] = sinc * window;
        sum += FTaps[std::size_t(n)];
    }
    for (double& tap : FTaps)
        tap /= sum; // unit gain at 0 Hz
}

void THalfRate::Process(std::span<const double> input, std::vector<double>& output)
{
    constexpr int middle = Taps / 2;
    for (const double sample : input) {
        // Writing each sample twice, Taps apart, spares the window from wrapping round.
        FHistory[std::size_t(FNext)] = FHistory[std::size_t(FNext) + std::size_t(Taps)] = sample;
        FNext = (FNext + 1) % Taps;
        if (++FSeen % 2 != 0)
            continue;
        const double* window = FHistory.data() + FNext; // oldest first
        // The centre tap and the odd distances from it; the even ones are 0.
        double sum = FTaps[middle] * window[middle];
        for (int k = 1; k <= middle; k += 2)
            sum += FTaps[std::size_t(middle) + std::size_t(k)] * (window[middle + k] + window[middle - k]);
        output.push_back(sum);
    }
}
