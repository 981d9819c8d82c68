#pragma once

#include "base/Error.h"

#include <QString>

// A failure the command reports as one line and an exit code: a command line
// it cannot use (UsageExit) or an input or output that failed (FailureExit).
class TLtasError : public TError
{
public:
    static constexpr int FailureExit = 1;
    static constexpr int UsageExit = 2;

    explicit TLtasError(const QString& message, int exitCode = FailureExit)
        : TError(message)
        , FExitCode(exitCode)
    {
    }
    int ExitCode() const { return FExitCode; }

private:
    int FExitCode;
};
