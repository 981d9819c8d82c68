#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A D-Bus session bus of one private sound server's own, its socket at
// "<dir>/bus". On a desktop the user's session bus is shared by every
// process of the session, and a PulseAudio started on it claims the name
// org.PulseAudio1: a second private server then exits ("D-Bus name
// org.PulseAudio1 already taken"). Started and stopped by its PID.
// Test thread only.
class TestSessionBus
{
public:
    explicit TestSessionBus(const QString& dir);
    ~TestSessionBus();
    TestSessionBus(const TestSessionBus&) = delete;
    TestSessionBus& operator=(const TestSessionBus&) = delete;

    // Starts `dbus-daemon --session` (again, after Stop: at the same
    // address) and waits until its socket is there; its output goes to
    // "<dir>/dbus.log". False when it ended or time ran out first.
    bool Start(const QDeadlineTimer& deadline);
    // TERM by PID; true when it ended in time. Safe to call again.
    bool Stop(int timeoutMs = 5000);

    // "unix:path=<dir>/bus", as DBUS_SESSION_BUS_ADDRESS takes it.
    QString Address() const;
    // Points DBUS_SESSION_BUS_ADDRESS at this bus.
    void AddTo(QProcessEnvironment& environment) const;

private:
    QString SocketPath() const;

    QString FDir;
    QProcess FDaemon;
};
