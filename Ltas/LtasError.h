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
        , FText(message)
        , FExitCode(exitCode)
    {
    }
    int ExitCode() const { return FExitCode; }
    // The message with the file names in it as given (what() holds them as
    // UTF-8, which a name that is not UTF-8 does not survive).
    const QString& Text() const { return FText; }

private:
    QString FText;
    int FExitCode;
};
