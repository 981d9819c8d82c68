#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <csignal>

// A private X server for one real-path test: `Xvfb :N -screen 0 WxHx24` on
// a display number from a block of the test process's own, so parallel
// tests never share one; started and stopped by its PID. Without a window
// manager windows have no title bar. Test thread only.
class TestXvfb
{
public:
    explicit TestXvfb(QSize screen = QSize(1024, 768));
    ~TestXvfb();
    TestXvfb(const TestXvfb&) = delete;
    TestXvfb& operator=(const TestXvfb&) = delete;

    // Starts the server and waits until it accepts connections. False on
    // failure, with the reason and the server's log in ErrorString().
    bool Start(int timeoutMs = 10000);
    // TERM by PID, then waits until it is gone. True when it ended in time.
    bool Stop(int signal = SIGTERM, int timeoutMs = 5000);

    bool IsRunning() const { return FServer.state() != QProcess::NotRunning; }
    qint64 Pid() const { return FServer.processId(); }
    // ":N" once started.
    QString Display() const { return FDisplay; }
    QString ErrorString() const { return FError; }

    // Sets DISPLAY and QT_QPA_PLATFORM=xcb and removes WAYLAND_DISPLAY, so a
    // Qt client shows its windows on this server.
    void AddTo(QProcessEnvironment& environment) const;
    // MakeEnvironment() with AddTo() applied.
    QProcessEnvironment Environment() const;

    // The whole screen, taken with `import -window root` (null on failure);
    // also kept as savePath when one is given, for a person to look at.
    QImage Screenshot(const QString& savePath = QString()) const;

private:
    bool StartOnce(int display, int timeoutMs);
    bool Fail(const QString& reason);

    QSize FScreen;
    QTemporaryDir FDir;
    QProcess FServer;
    QString FDisplay;
    QString FError;
};
