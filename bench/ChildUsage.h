#pragma once

#include <benchmark/benchmark.h>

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

// `command` run with a home folder of its own (a temporary one, the same for
// the whole benchmark), for a tool such as Praat that keeps its preferences
// there: the user's home is left as it was.
std::vector<std::string> InOwnHome(std::vector<std::string> command);

// Runs `command` once per iteration of `state`, each iteration's time its
// `iterationTime` (CPU or wall seconds); the last run's usage, or nothing
// (the benchmark skipped with the reason) when a run fails.
std::optional<TChildUsage> RunEachIteration(benchmark::State& state, const std::vector<std::string>& command,
                                            double TChildUsage::*iterationTime);
