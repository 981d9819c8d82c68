#include "sound/pulse/CaptureReport.h"

#include <cstdio>

namespace {

const std::string Prefix = "Vorlena: ";

std::string At(const std::string& address)
{
    return address.empty() ? std::string() : " at " + address;
}

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

// The whole line in one write, so that lines of other threads do not cut into it.
void ToStandardError(const std::string& line)
{
    std::fputs((line + '\n').c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

TCaptureReport::TCaptureReport(TDestination destination)
    : FDestination(destination ? std::move(destination) : TDestination(ToStandardError))
{
}

void TCaptureReport::NoServer(const std::string& address)
{
    Enter(TState::NoServer, std::string(), "no sound server" + At(address) + "; still looking for one");
}

void TCaptureReport::NoAnswer(const std::string& address)
{
    Enter(TState::NoAnswer, std::string(), "the sound server" + At(address) + " does not answer; still trying");
}

void TCaptureReport::Refused(const std::string& address, const std::string& reason)
{
    Enter(TState::Refused, reason,
          "cannot connect to the sound server" + At(address) + " (" + reason + "); still trying");
}

// Looking for the server again is the state of having none: the failed
// attempts that follow say nothing more.
void TCaptureReport::ServerGone(const std::string& address)
{
    Enter(TState::NoServer, std::string(), "lost the sound server" + At(address) + "; still looking for one");
}

void TCaptureReport::StreamEnded(const std::string& reason)
{
    Enter(TState::StreamEnded, std::string(),
          "the sound server ended the recording (" + reason + "); recording begins again");
}

void TCaptureReport::Recording(const std::string& description)
{
    Enter(TState::Recording, description, "recording from " + Quoted(description));
}

// A default not known yet while recording from another input (the first
// look-up found none, as while pipewire-pulse settles) is a change too: the
// stream follows it.
void TCaptureReport::DefaultInput(const std::string& description)
{
    const bool changed = FDefaultInput ? *FDefaultInput != description
                                       : FState == TState::Recording && FDetail != description;
    if (changed)
        FDestination(Prefix + "the default input changed to " + Quoted(description));
    FDefaultInput = description;
}

void TCaptureReport::Enter(TState state, const std::string& detail, const std::string& line)
{
    if (state != TState::Recording)
        FDefaultInput.reset();
    if (state == FState && detail == FDetail)
        return;
    FState = state;
    FDetail = detail;
    FDestination(Prefix + line);
}
