#pragma once

#include <functional>
#include <optional>
#include <string>

// Tells the user what the capture is doing, one line each time that
// changes: a chart that stands still says nothing about why. Retries that
// meet the same trouble again say nothing more, so a machine without a
// sound server gets one line, not one per attempt. Lines go to standard
// error unless another destination is given. One thread at a time (the
// capture's main-loop thread).
class TCaptureReport
{
public:
    using TDestination = std::function<void(const std::string& line)>;

    // `destination` receives each line without its line end; by default
    // the line goes to standard error.
    explicit TCaptureReport(TDestination destination = {});

    // An attempt to connect found no server at `address` (empty: unknown).
    void NoServer(const std::string& address);
    // An attempt to connect to `address` was not answered in time.
    void NoAnswer(const std::string& address);
    // An attempt to connect to `address` was refused for `reason`.
    void Refused(const std::string& address, const std::string& reason);
    // The connection to the server at `address` was lost.
    void ServerGone(const std::string& address);
    // The server ended the record stream (`reason`: its error text); a new
    // one is made.
    void StreamEnded(const std::string& reason);
    // The stream records from the source the server describes so.
    void Recording(const std::string& description);
    // The server's default input is the one described so: the first time
    // after a connection is only noted, unless recording from another input
    // has been said; a different one later is said.
    void DefaultInput(const std::string& description);

private:
    enum class TState { Starting, NoServer, NoAnswer, Refused, StreamEnded, Recording };

    // Says `line` and enters `state` with `detail` unless that is the state already.
    void Enter(TState state, const std::string& detail, const std::string& line);

    TDestination FDestination;
    TState FState = TState::Starting;
    std::string FDetail;                      // what the state is about: the source recorded, the reason refused
    std::optional<std::string> FDefaultInput; // as last noted while connected
};
