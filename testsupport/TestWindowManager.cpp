/*
 * Runs openbox on a test's X server, so that windows there are managed as on a desktop. Start()
 * launches it in the environment of the given TestXvfb, which must already be running, and asks
 * xprop until the root window names a manager. On failure the reason goes to FError.
 */
#include "testsupport/TestWindowManager.h"

#include "testsupport/TestProcess.h"
#include "testsupport/TestXvfb.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int PollMs = 50;

} // namespace

TestWindowManager::~TestWindowManager()
{
    Stop();
}

bool TestWindowManager::Available()
{
    // xprop is required too, since Start() relies on it to tell when openbox is ready.
    return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty();
}

bool TestWindowManager::Start(const TestXvfb& x, int timeoutMs)
{
    QProcessEnvironment environment = x.Environment();
    // Its own configuration folder: the user's openbox settings stay out.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.path());
    if (!StartLoggedProcess(FProcess, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, environment,
                            FDir.filePath(QStringLiteral("openbox.log")))) {
        FError = QStringLiteral("openbox did not start: ") + FProcess.errorString();
        return false;
    }
    // A window manager names its check window on the root window once it
    // manages the screen.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QByteArray output;
        // xprop also exits with 0 when the property is missing, so its output has to be checked as
        // well: only a set property prints "window id". One query may take up to 5000 ms, so the
        // last can run past the deadline.
        if (RunCommand(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                       environment, 5000, &output)
            && output.contains("window id"))
            return true;
        if (FProcess.state() == QProcess::NotRunning)
            break;
        QThread::msleep(PollMs);
    }
    FError = QStringLiteral("openbox does not manage the screen");
    Stop();
    return false;
}

void TestWindowManager::Stop()
{
    StopProcess(FProcess);
}
