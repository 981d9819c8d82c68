#pragma once

#include <QtGlobal>

#include <optional>

// What a running process has used so far, from /proc/<pid>.
struct TestProcessUsage
{
    double CpuSeconds = 0;        // user + system time
    qint64 ResidentKiB = 0;       // VmRSS
    qint64 VoluntarySwitches = 0; // voluntary context switches of all its threads
};

// Nothing when the process is gone or /proc can't be read.
std::optional<TestProcessUsage> ReadProcessUsage(qint64 pid);
