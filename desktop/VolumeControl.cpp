#include "desktop/VolumeControl.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <utility>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

TVolumeControl::TVolumeControl()
    : TVolumeControl(SystemFolders(), Commands())
{
}

TVolumeControl::TVolumeControl(QStringList folders, TVolumeCommands commands)
    : FFolders(std::move(folders))
    , FCommands(std::move(commands))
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

TVolumeCommands TVolumeControl::Commands(const QString& currentDesktop)
{
#ifdef Q_OS_WIN
    Q_UNUSED(currentDesktop)
    return {{QStringLiteral("SndVol.exe"), {}}};
#else
    const TVolumeCommands gnome{{QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}}};
    const QStringList kcm{QStringLiteral("kcm_pulseaudio")};
    const TVolumeCommands kde{{QStringLiteral("systemsettings"), kcm},
                              {QStringLiteral("kcmshell6"), kcm},
                              {QStringLiteral("kcmshell5"), kcm}};
    // PulseAudio's volume control, its Qt port, PipeWire's own.
    const TVolumeCommands mixers{{QStringLiteral("pavucontrol"), {}},
                                 {QStringLiteral("pavucontrol-qt"), {}},
                                 {QStringLiteral("pwvucontrol"), {}}};
    bool isGnome = false;
    bool isKde = false;
    for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        isGnome = isGnome || desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0
            || desktop.startsWith(QLatin1String("GNOME-"), Qt::CaseInsensitive);
        isKde = isKde || desktop.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0;
    }
    if (isGnome)
        return gnome + mixers + kde;
    if (isKde)
        return kde + mixers + gnome;
    return mixers + gnome + kde;
#endif
}

TVolumeCommands TVolumeControl::Commands()
{
    return Commands(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

TVolumeCommand TVolumeControl::find() const
{
    for (const TVolumeCommand& command : FCommands) {
        for (const QString& folder : FFolders) {
            // A relative folder would resolve against the current folder.
            if (folder.isEmpty() || QDir::isRelativePath(folder))
                continue;
            const QFileInfo candidate(QDir(folder), command.Program);
            if (candidate.isFile() && candidate.isExecutable())
                return {candidate.absoluteFilePath(), command.Arguments};
        }
    }
    return {};
}

QString TVolumeControl::Find() const
{
    return find().Program;
}

bool TVolumeControl::Start() const
{
    const TVolumeCommand found = find();
    if (found.Program.isEmpty())
        return false;
    // An absolute path and an argument list: no shell and no PATH search.
    return QProcess::startDetached(found.Program, found.Arguments);
}
