#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestXvfb;

// A real window manager, openbox, on a private X server, for the tests where
// a desktop decides placement and decorations as it does for a user. Started
// and stopped by its PID. Test thread only.
class TestWindowManager
{
public:
    TestWindowManager() = default;
    ~TestWindowManager();
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    // True when openbox is installed; tests skip without it.
    static bool Available();
    // Starts openbox on `x` and waits until it manages the screen (it has
    // announced itself on the root window). False with the reason in
    // ErrorString().
    bool Start(const TestXvfb& x, int timeoutMs = 10000);
    void Stop();
    QString ErrorString() const { return FError; }

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    QString FError;
};
