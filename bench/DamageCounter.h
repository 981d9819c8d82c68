#pragma once

#include <QImage>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// Counts how often a process's top-level window on an X display is drawn:
// one XDamage event per burst of drawing, the damage being repaired as soon
// as it is reported, so every frame the program puts on the screen counts
// once. Frames can also be waited for one at a time and the window's
// picture read, to see when something shows. Uses its own X connection;
// one thread only.
class DamageCounter
{
public:
    DamageCounter();
    ~DamageCounter();
    DamageCounter(const DamageCounter&) = delete;
    DamageCounter& operator=(const DamageCounter&) = delete;

    // Connects to `display` (":N") and waits until process `pid` shows a
    // top-level window there, then watches it. False, with Error(), when the
    // display, the extension or the window is missing.
    bool Watch(const std::string& display, long pid, std::chrono::milliseconds timeout);
    // Frames drawn during the next `span`.
    long Count(std::chrono::milliseconds span);
    // When the next frame is drawn; nullopt when none is before `until`.
    std::optional<std::chrono::steady_clock::time_point> NextFrame(std::chrono::steady_clock::time_point until);
    // What the window shows now; null when it cannot be read.
    QImage Picture();
    const std::string& Error() const { return FError; }

private:
    struct Connection;
    std::unique_ptr<Connection> FConnection;
    std::string FError;
};
