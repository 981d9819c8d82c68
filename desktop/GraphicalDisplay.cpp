/*
 * Decides from the arguments and the environment which window systems would be tried, then probes
 * them in that order. The constructor only collects names; Reachable does the connecting and stops
 * at the first platform that answers or that needs no probe. An X connection that succeeds is kept
 * in FXConnection, while a Wayland probe keeps nothing.
 */
#include "desktop/GraphicalDisplay.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// The value after `name` or `-name` among the arguments (Qt reads both
// spellings), or a null string.
QString argumentValue(int argc, char** argv, const char* name)
{
    const QByteArray single = QByteArray("-") + name;
    const QByteArray doubled = QByteArray("--") + name;
    QString value;
    // The bound keeps argv[i + 1] inside the arguments, so an option in last place has no value;
    // of repeated options the last wins.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == single || argument == doubled)
            value = QString::fromLocal8Bit(argv[i + 1]);
    }
    return value;
}

} // namespace

TGraphicalDisplay::TGraphicalDisplay(int argc, char** argv)
{
    QString platform = argumentValue(argc, argv, "platform");
    if (platform.isNull())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // "xcb;wayland" is tried in order, "wayland:option" carries options.
    for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        FPlatforms.append(entry.section(QLatin1Char(':'), 0, 0).trimmed());
    FXDisplay = argumentValue(argc, argv, "display");
    if (FXDisplay.isNull())
        FXDisplay = qEnvironmentVariable("DISPLAY");
}

bool TGraphicalDisplay::Reachable()
{
    if (FPlatforms.isEmpty()) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        // Qt's default on these systems is X, or Wayland in a Wayland session.
        FXConnection = ConnectToXServer(FXDisplay);
        return FXConnection.IsOpen() || (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && WaylandServerReachable());
#else
        return true;
#endif
    }
    // With "xcb;wayland:option" the list is xcb, wayland: a failed X connection moves on to the
    // Wayland probe, and false follows only when both fail.
    for (const QString& platform : FPlatforms) {
        if (platform == QLatin1String("xcb")) {
            FXConnection = ConnectToXServer(FXDisplay);
            if (FXConnection.IsOpen())
                return true;
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            if (WaylandServerReachable())
                return true;
        } else {
            return true;
        }
    }
    return false;
}

QString TGraphicalDisplay::UnreachableText()
{
    return QStringLiteral("vorlena: no graphical display (DISPLAY and WAYLAND_DISPLAY are not set or cannot "
                          "be reached); start it from a desktop session");
}
