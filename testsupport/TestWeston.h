#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A private Wayland compositor, weston on its headless back end, in a
// runtime folder of its own, for the tests of what a Wayland desktop sees of
// the program. Started and stopped by its PID. Test thread only.
class TestWeston
{
public:
    TestWeston() = default;
    ~TestWeston();
    TestWeston(const TestWeston&) = delete;
    TestWeston& operator=(const TestWeston&) = delete;

    // True when weston and Qt's Wayland platform are installed; tests skip
    // without them.
    static bool Available();
    // Starts weston and waits until its socket accepts clients. False with
    // the reason and weston's log in ErrorString().
    bool Start(int timeoutMs = 10000);
    void Stop();
    QString ErrorString() const { return FError; }

    // Sets XDG_RUNTIME_DIR, WAYLAND_DISPLAY and QT_QPA_PLATFORM=wayland and
    // removes DISPLAY, so a Qt client shows its windows on this compositor.
    void AddTo(QProcessEnvironment& environment) const;

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    QString FError;
};
