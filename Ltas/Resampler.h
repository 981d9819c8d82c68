#pragma once

#include <soxr.h>

#include <vector>

// Streaming sample-rate conversion of a mono signal with soxr's high quality
// (20-bit, linear phase) and a passband widened to 98 % of the lower Nyquist
// frequency; a signal already at the output rate passes through untouched.
// Output follows input without the filter's delay: the first output sample
// is the one at the first input sample's time. The filter starts and ends
// in silence, so a recording's constant offset would ring as a step at
// either end: the first chunk's mean is taken off before the filter and put
// back after it.
class TResampler
{
public:
    // The band kept flat, as a share of the lower rate's Nyquist frequency:
    // at 16 kHz up to 7840 Hz, so the 0 .. 8000 Hz view of a converted file
    // ends where a 16 kHz file's does (soxr's default keeps only to 7.3 kHz).
    static constexpr double PassbandShare = 0.98;

    // Throws TLtasError when soxr refuses the rates.
    TResampler(double inputRate, double outputRate);
    ~TResampler();
    TResampler(const TResampler&) = delete;
    TResampler& operator=(const TResampler&) = delete;

    // Appends to `output` what `input` yields so far.
    void Process(const std::vector<float>& input, std::vector<float>& output);
    // Appends the rest held back in the filter, after the last input.
    void Flush(std::vector<float>& output);

private:
    void run(const float* input, std::size_t length, std::vector<float>& output);

    soxr_t FSoxr = nullptr; // null: the rates are equal
    double FRatio = 1.0;    // output samples per input sample
    double FLevel = 0;      // the first chunk's mean, kept off the filter
    bool FLevelKnown = false;
    std::vector<float> FShifted; // the input less FLevel
};
