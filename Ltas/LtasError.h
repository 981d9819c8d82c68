#pragma once

#include <QString>

#include <stdexcept>

// A failure the command reports as one line and an exit code: a command line
// it cannot use (UsageExit) or an input or output that failed (FailureExit).
class TLtasError : public std::runtime_error
{
public:
    static constexpr int FailureExit = 1;
    static constexpr int UsageExit = 2;

    explicit TLtasError(const QString& message, int exitCode = FailureExit)
        : std::runtime_error(message.toStdString())
        , FExitCode(exitCode)
    {
    }
    int ExitCode() const { return FExitCode; }

private:
    int FExitCode;
};
