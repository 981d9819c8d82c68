/*
 * Runs a private dbus-daemon as a child process, with its socket and log in a folder the caller
 * supplies. Start() removes a stale socket, launches the daemon and polls until the socket file
 * exists; Stop() ends it with SIGTERM. The address derives from the folder alone, so it is known
 * before the daemon runs and stays the same across restarts.
 */
#include "testsupport/TestSessionBus.h"

#include "testsupport/TestProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int PollIntervalMs = 20; // ms between looks for the socket

} // namespace

TestSessionBus::TestSessionBus(const QString& dir)
    : FDir(dir)
{
}

TestSessionBus::~TestSessionBus()
{
    Stop();
}

bool TestSessionBus::Start(const QDeadlineTimer& deadline)
{
    if (FDaemon.state() != QProcess::NotRunning)
        return true;
    // A bus killed before it could clean up leaves its socket behind;
    // waiting for the socket must see the new one's.
    QFile::remove(SocketPath());
    const QProcessEnvironment environment = MakeEnvironment({{QStringLiteral("XDG_RUNTIME_DIR"), FDir},
                                                             {QStringLiteral("HOME"), FDir}},
                                                            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS")});
    // With --nofork the daemon stays the direct child, so FDaemon's state and the signal in Stop()
    // concern the bus itself and not a parent that has already exited.
    if (!StartLoggedProcess(FDaemon, QStringLiteral("dbus-daemon"),
                            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                             QStringLiteral("--address=") + Address()},
                            environment, FDir + QStringLiteral("/dbus.log")))
        return false;
    while (!QFileInfo::exists(SocketPath())) {
        if (deadline.hasExpired() || FDaemon.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(PollIntervalMs);
    }
    return true;
}

bool TestSessionBus::Stop(int timeoutMs)
{
    return StopProcess(FDaemon, SIGTERM, timeoutMs);
}

QString TestSessionBus::Address() const
{
    return QStringLiteral("unix:path=") + SocketPath();
}

void TestSessionBus::AddTo(QProcessEnvironment& environment) const
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Address());
}

QString TestSessionBus::SocketPath() const
{
    return FDir + QStringLiteral("/bus");
}
