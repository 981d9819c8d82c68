#pragma once

#include <QString>
#include <QStringList>

// Whether the window system the program would show its windows on can be
// reached. Asked before the application object exists: Qt ends the process
// with an abort when it cannot open its display.
class TGraphicalDisplay
{
public:
    // The platform chosen with `-platform NAME` (or `--platform`) among the
    // arguments, else QT_QPA_PLATFORM; the X display with `-display NAME`,
    // else DISPLAY.
    TGraphicalDisplay(int argc, char** argv);

    // True when one of the platforms Qt would try can be reached; true as
    // well for a platform that needs no display server (offscreen, vnc,
    // eglfs, the native ones of other systems), which Qt judges itself.
    bool Reachable() const;

    // The line said instead of a window when no display can be reached.
    static QString UnreachableText();

private:
    QStringList FPlatforms;
    QString FXDisplay;
};

// The system-specific part: whether a connection to the display server can
// be opened, without speaking its protocol. Both are false where the system
// has no such servers.
bool XServerReachable(const QString& display);
bool WaylandServerReachable();
