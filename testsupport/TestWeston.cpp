/*
 * Runs weston as a child process, with one temporary folder as its runtime and configuration
 * folder. Start() launches it and polls until the Wayland socket file appears, or else leaves the
 * reason in FError. AddTo() points a Qt client at the same folder and socket name, so both sides
 * agree without anything being handed over.
 */
#include "testsupport/TestWeston.h"

#include "testsupport/TestProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

// A fixed name does not clash between instances, because a Wayland socket name is resolved inside
// XDG_RUNTIME_DIR and each instance has its own folder.
const QString SocketName = QStringLiteral("wayland-test");
constexpr int PollMs = 50;

} // namespace

TestWeston::~TestWeston()
{
    Stop();
}

bool TestWeston::Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()
        && QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                             + QStringLiteral("/platforms/libqwayland-generic.so"));
}

bool TestWeston::Start(int timeoutMs)
{
    QProcessEnvironment environment = MakeEnvironment({},
                                                      {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")});
    // The temporary folder is the compositor's private runtime folder (0700).
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir.path());
    // Keeps the user's own weston.ini from being read from their configuration folder.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.path());
    const QString log = FDir.filePath(QStringLiteral("weston.log"));
    // An idle time of 0 turns off weston's idle time-out, so a long test does not lose its output
    // to it.
    if (!StartLoggedProcess(FProcess, QStringLiteral("weston"),
                            {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + SocketName,
                             QStringLiteral("--idle-time=0")},
                            environment, log)) {
        FError = QStringLiteral("weston did not start: ") + FProcess.errorString();
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && FProcess.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(FDir.filePath(SocketName)))
            return true;
        QThread::msleep(PollMs);
    }
    QFile logFile(log);
    FError = QStringLiteral("weston does not accept clients");
    if (logFile.open(QIODevice::ReadOnly))
        FError += QStringLiteral("\n--- weston log ---\n") + QString::fromLocal8Bit(logFile.readAll());
    Stop();
    return false;
}

void TestWeston::Stop()
{
    StopProcess(FProcess);
}

void TestWeston::AddTo(QProcessEnvironment& environment) const
{
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), SocketName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Without DISPLAY a client cannot end up on the user's X screen.
    environment.remove(QStringLiteral("DISPLAY"));
}
