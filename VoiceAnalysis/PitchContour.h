#pragma once

#include <cstddef>
#include <vector>

// The pitch along a recording, a frame every StepSeconds: what the pitch
// analysis hands to the measures, the contour's CSV and the report.
struct TPitchContour
{
    double FirstSeconds = 0; // the centre of frame 0, from the recording's start
    double StepSeconds = 0;
    std::vector<double> Hertz;   // per frame; 0 where unvoiced
    std::vector<float> Strength; // per frame: the chosen candidate's correlation, 0 .. 1
    double FloorHz = 0;          // the range the voice was looked for in
    double CeilingHz = 0;

    double SecondsOf(std::size_t frame) const { return FirstSeconds + double(frame) * StepSeconds; }
};
