#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A volume control: the program's name and its arguments.
struct TVolumeCommand
{
    QString Program;
    QStringList Arguments;
};
using TVolumeCommands = QList<TVolumeCommand>;

// Starts the desktop's sound settings or the system's volume control program, detached and in its normal
// window, without a shell. The program is looked up only in the system's own
// program folders: never in the current folder, the program's folder or the
// PATH, so a file planted there with the same name is never started.
// Window thread only.
class TVolumeControl
{
public:
    // Looks in SystemFolders() for Commands() of the current desktop.
    TVolumeControl();
    // Looks in `folders` for `commands`; relative folders are ignored.
    TVolumeControl(QStringList folders, TVolumeCommands commands);

    // The absolute path of the first program found (commands in their order
    // of preference, each in every folder), or an empty string.
    QString Find() const;
    // Starts the program found with its arguments; false when none was found or it could not
    // be started. Callers may ignore the outcome: nothing is shown either way.
    bool Start() const;

    // The folders that only the system's administrator fills with programs
    // of the system itself.
    static QStringList SystemFolders();
    // The volume controls, the preferred one first, for the desktops named
    // as XDG_CURRENT_DESKTOP names them ("ubuntu:GNOME"): the desktop's own
    // sound settings first, then the volume control programs that work
    // anywhere, then the other desktops' settings.
    static TVolumeCommands Commands(const QString& currentDesktop);
    // Commands() for XDG_CURRENT_DESKTOP.
    static TVolumeCommands Commands();

private:
    // The first command found, with its absolute path; none: empty.
    TVolumeCommand find() const;

    QStringList FFolders;
    TVolumeCommands FCommands;
};
