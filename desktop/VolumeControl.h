#pragma once

#include <QString>
#include <QStringList>

// Starts the system's volume control program, detached and in its normal
// window, without a shell. The program is looked up only in the system's own
// program folders: never in the current folder, the program's folder or the
// PATH, so a file planted there with the same name is never started.
// Window thread only.
class TVolumeControl
{
public:
    // Looks in SystemFolders() for ProgramNames().
    TVolumeControl();
    // Looks in `folders` for `programs`; relative folders are ignored.
    TVolumeControl(QStringList folders, QStringList programs);

    // The absolute path of the first program found (programs in their order
    // of preference, each in every folder), or an empty string.
    QString Find() const;
    // Starts the program found; false when none was found or it could not
    // be started. Callers may ignore the outcome: nothing is shown either way.
    bool Start() const;

    // The folders that only the system's administrator fills with programs
    // of the system itself.
    static QStringList SystemFolders();
    // The volume control programs, the preferred one first.
    static QStringList ProgramNames();

private:
    QStringList FFolders;
    QStringList FPrograms;
};
