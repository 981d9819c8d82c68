#pragma once

#include <QString>
#include <QStringList>

// An open connection to a display server's socket, closed with the object.
class TDisplaySocket
{
public:
    TDisplaySocket() = default;
    explicit TDisplaySocket(int descriptor)
        : FDescriptor(descriptor)
    {
    }
    // Defined by each platform's file: the POSIX one closes the descriptor;
    // where there is no display socket to open, nothing is ever held.
    // NOLINTNEXTLINE(performance-trivially-destructible)
    ~TDisplaySocket();
    TDisplaySocket(TDisplaySocket&& other) noexcept;
    TDisplaySocket& operator=(TDisplaySocket&& other) noexcept;

    bool IsOpen() const { return FDescriptor >= 0; }

private:
    int FDescriptor = -1;
};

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
    // A connection it opens to an X server stays open until Close or the
    // end of the object: an X server whose last client leaves resets, and
    // refuses a client (Qt's, a moment later) while it does.
    bool Reachable();
    // Closes that connection; once the application object has its own.
    void Close() { FXConnection = TDisplaySocket(); }

    // The line said instead of a window when no display can be reached.
    static QString UnreachableText();

private:
    QStringList FPlatforms;
    QString FXDisplay;
    TDisplaySocket FXConnection;
};

// The system-specific part: a connection to the display server, opened
// without speaking its protocol. Closed, and false, where the system has no
// such servers.
TDisplaySocket ConnectToXServer(const QString& display);
bool WaylandServerReachable();
