#pragma once

#include <optional>
#include <string>
#include <vector>

// What one run of another program cost: its CPU time (user and system, of
// it and the children it waited for), its wall time and its peak resident
// memory.
struct TChildUsage
{
    double CpuSeconds = 0;
    double WallSeconds = 0;
    double PeakMegabytes = 0;
};

// Runs `arguments` (the program first, looked for on PATH) with its output
// thrown away and waits for it; nothing when it cannot start or fails.
std::optional<TChildUsage> RunMeasured(const std::vector<std::string>& arguments);
