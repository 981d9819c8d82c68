#include "desktop/VolumeControl.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <utility>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

TVolumeControl::TVolumeControl()
    : TVolumeControl(SystemFolders(), ProgramNames())
{
}

TVolumeControl::TVolumeControl(QStringList folders, QStringList programs)
    : FFolders(std::move(folders))
    , FPrograms(std::move(programs))
{
}

QStringList TVolumeControl::SystemFolders()
{
#ifdef Q_OS_WIN
    // The system folder as Windows reports it, not as %PATH% or %SystemRoot%
    // (both can be changed by whoever starts us).
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return {QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(length)))};
#else
    // The distribution's own program folders. /usr/local/bin is left out: it
    // holds what was installed locally beside the package manager, often by
    // build scripts or other users' tools, and it usually comes first in
    // PATH precisely so that it can shadow the system's programs.
    return {QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
#endif
}

QStringList TVolumeControl::ProgramNames()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("SndVol.exe")};
#else
    // PulseAudio's volume control, then its Qt port.
    return {QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt")};
#endif
}

QString TVolumeControl::Find() const
{
    for (const QString& program : FPrograms) {
        for (const QString& folder : FFolders) {
            // A relative folder would resolve against the current folder.
            if (folder.isEmpty() || QDir::isRelativePath(folder))
                continue;
            const QFileInfo candidate(QDir(folder), program);
            if (candidate.isFile() && candidate.isExecutable())
                return candidate.absoluteFilePath();
        }
    }
    return {};
}

bool TVolumeControl::Start() const
{
    const QString program = Find();
    if (program.isEmpty())
        return false;
    // An absolute path and an argument list: no shell and no PATH search.
    return QProcess::startDetached(program, {});
}
