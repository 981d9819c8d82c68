#include "testsupport/TestXvfb.h"

#include "testsupport/TestProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

namespace {

constexpr int ScreenshotTimeoutMs = 10000; // ms for `import` to grab the screen
constexpr int StartAttempts = 3;           // display numbers tried per process
constexpr int FirstDisplay = 100;          // below it are the usual desktops' displays
constexpr int DisplayBlocks = 500;         // processes get blocks of StartAttempts numbers

} // namespace

TestXvfb::TestXvfb(QSize screen)
    : FScreen(screen)
{
}

TestXvfb::~TestXvfb()
{
    Stop();
}

bool TestXvfb::Fail(const QString& reason)
{
    QFile log(FDir.path() + QStringLiteral("/xvfb.log"));
    FError = reason;
    if (log.open(QIODevice::ReadOnly))
        FError += QStringLiteral("\n--- Xvfb log ---\n") + QString::fromLocal8Bit(log.readAll());
    Stop(SIGKILL);
    return false;
}

bool TestXvfb::Start(int timeoutMs)
{
    if (IsRunning())
        return true;
    if (!FDir.isValid())
        return Fail(QStringLiteral("no temporary directory"));
    // Each test process asks for display numbers of its own. Letting Xvfb
    // pick the lowest free one makes parallel tests reuse a number just
    // given up by another test, whose server, still shutting down, then
    // removes the new server's socket.
    const int first = FirstDisplay + int(QCoreApplication::applicationPid() % DisplayBlocks) * StartAttempts;
    for (int display = first; display < first + StartAttempts; ++display) {
        if (StartOnce(display, timeoutMs))
            return true;
        Stop(SIGKILL);
    }
    return Fail(QStringLiteral("no display of %1 to %2 could be used").arg(first).arg(first + StartAttempts - 1));
}

bool TestXvfb::StartOnce(int display, int timeoutMs)
{
    // -displayfd 1 makes Xvfb write the display's number to standard
    // output once it accepts connections. -noreset: an X server resets when
    // its last client leaves (a test's xdotool, or the program's check that
    // the display can be reached), and refuses a client that connects just
    // then; a desktop's server always keeps its session's clients.
    FServer.setStandardInputFile(QProcess::nullDevice());
    FServer.setStandardErrorFile(FDir.path() + QStringLiteral("/xvfb.log"));
    FServer.start(QStringLiteral("Xvfb"),
                  {QLatin1Char(':') + QString::number(display), QStringLiteral("-displayfd"), QStringLiteral("1"),
                   QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(FScreen.width()).arg(FScreen.height()), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!FServer.waitForStarted(timeoutMs))
        return Fail(QStringLiteral("Xvfb did not start: ") + FServer.errorString());
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray number;
    while (!number.endsWith('\n')) {
        if (deadline.hasExpired() || !FServer.waitForReadyRead(int(deadline.remainingTime())))
            return Fail(QStringLiteral("Xvfb did not report a display"));
        number += FServer.readAllStandardOutput();
    }
    FDisplay = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    FError.clear();
    return true;
}

bool TestXvfb::Stop(int signal, int timeoutMs)
{
    const bool ended = StopProcess(FServer, signal, timeoutMs);
    FDisplay.clear();
    return ended;
}

void TestXvfb::AddTo(QProcessEnvironment& environment) const
{
    environment.insert(QStringLiteral("DISPLAY"), FDisplay);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
}

QProcessEnvironment TestXvfb::Environment() const
{
    QProcessEnvironment environment = MakeEnvironment();
    AddTo(environment);
    return environment;
}

QImage TestXvfb::Screenshot(const QString& savePath) const
{
    const QString path = savePath.isEmpty() ? FDir.path() + QStringLiteral("/screenshot.png") : savePath;
    if (!RunCommand(QStringLiteral("import"),
                    {QStringLiteral("-display"), FDisplay, QStringLiteral("-window"), QStringLiteral("root"), path},
                    Environment(), ScreenshotTimeoutMs))
        return QImage();
    return QImage(path);
}
