/*
 * Checks which program the volume control lookup picks and what it starts, with shell scripts
 * standing in for the real programs. Typically a test plants scripts in a fresh temporary tree,
 * points a TVolumeControl at folders in it and reads the marker files that the scripts leave
 * behind. Tests that expect a start wait for the marker, since the program runs detached. The
 * lookup with the default folders is only asked for a path, because it sees the real machine.
 */
#include "desktop/VolumeControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// A scratch tree: a system-like program folder, a current folder and a
// folder reached through a relative PATH entry. Stand-in programs write
// their own name into a marker file in `markers`, so a test sees which one
// ran. The process's current folder and PATH are restored afterwards.
struct Fixture
{
    QTemporaryDir root;
    QString system;
    QString current;
    QString relativeBin;
    QString markers;
    QString oldCurrent = QDir::currentPath();
    QByteArray oldPath = qgetenv("PATH");

    Fixture()
    {
        QDir dir(root.path());
        for (const char* name : {"system", "current", "current/relbin", "markers"})
            dir.mkpath(QString::fromLatin1(name));
        system = dir.filePath(QStringLiteral("system"));
        current = dir.filePath(QStringLiteral("current"));
        relativeBin = dir.filePath(QStringLiteral("current/relbin"));
        markers = dir.filePath(QStringLiteral("markers"));
    }
    ~Fixture()
    {
        // This body runs before root is destroyed, so the process has left the tree by the time it
        // is deleted.
        QDir::setCurrent(oldCurrent);
        qputenv("PATH", oldPath);
    }

    // Writes a shell script `folder/name` that records `tag` when it runs.
    void plant(const QString& folder, const QString& name, const QString& tag, bool executable = true) const
    {
        // QVERIFY returns from this helper only: a failure here is recorded, but the calling test
        // goes on.
        QFile script(QDir(folder).filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The redirection creates the marker even without arguments, in which case echo writes a
        // lone newline. The quotes let a tag contain spaces, as "current folder" does.
        script.write("#!/bin/sh\necho \"$@\" > '" + QDir(markers).filePath(tag).toUtf8() + "'\n");
        script.close();
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        QVERIFY(script.setPermissions(permissions));
    }

    bool ran(const QString& tag) const { return QFileInfo::exists(QDir(markers).filePath(tag)); }
    QStringList allRan() const { return QDir(markers).entryList(QDir::Files); }

    // Makes `current` the current folder and PATH lead with relative entries
    // that would find the planted programs if anything searched them.
    void enterPlantedCurrentFolder() const
    {
        QDir::setCurrent(current);
        // Three entries lead into the planted tree: ".", "relbin" below it, and the empty one
        // between the two colons, which also means the current folder.
        qputenv("PATH", ".:relbin::" + oldPath);
    }
};

const TVolumeCommands Programs{{QStringLiteral("pavucontrol"), {}}, {QStringLiteral("pavucontrol-qt"), {}}};

// What a desktop's sound settings and the volume control programs would be
// started with, one stand-in each in the system folder.
const QStringList EveryVolumeControl{"gnome-control-center", "systemsettings", "kcmshell6",  "kcmshell5",
                                     "pavucontrol",          "pavucontrol-qt", "pwvucontrol"};

} // namespace

class VolumeControlTest : public QObject
{
    Q_OBJECT
private slots:
    void startsThePreferredProgramFoundInTheSystemFolder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QStringList{"pavucontrol", "pavucontrol-qt"} << "pavucontrol";
        QTest::newRow("only the Qt port") << QStringList{"pavucontrol-qt"} << "pavucontrol-qt";
    }
    void startsThePreferredProgramFoundInTheSystemFolder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        // A new tree for each row, so markers of an earlier row cannot be mistaken for this one's.
        Fixture f;
        for (const QString& name : present)
            f.plant(f.system, name, name);

        const TVolumeControl volume({f.system}, Programs);
        QCOMPARE(volume.Find(), QDir(f.system).filePath(expected));
        QVERIFY(volume.Start());
        // Start returns once the process is launched, so the marker may appear later and is polled
        // for.
        QTRY_VERIFY(f.ran(expected));
        QCOMPARE(f.allRan(), QStringList{expected});
    }

    // The desktop's own sound settings come first, then the programs that
    // work on any desktop, then whatever else there is.
    void startsTheDesktopsOwnSoundSettings_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected"); // the marker: program and arguments
        const QStringList all = EveryVolumeControl;
        QTest::newRow("GNOME") << "GNOME" << all << "gnome-control-center sound";
        QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << all << "gnome-control-center sound";
        // The GNOME order is gnome-control-center, the three mixers, then KDE's settings; the
        // first one present is pavucontrol-qt, ahead of pwvucontrol and systemsettings.
        QTest::newRow("GNOME without its settings")
            << "GNOME" << QStringList{"systemsettings", "pwvucontrol", "pavucontrol-qt"} << "pavucontrol-qt ";
        QTest::newRow("KDE") << "KDE" << all << "systemsettings kcm_pulseaudio";
        QTest::newRow("KDE with Plasma 6's module shell")
            << "KDE" << QStringList{"kcmshell6", "kcmshell5", "pavucontrol"} << "kcmshell6 kcm_pulseaudio";
        QTest::newRow("KDE with Plasma 5's module shell")
            << "KDE" << QStringList{"kcmshell5", "pavucontrol"} << "kcmshell5 kcm_pulseaudio";
        QTest::newRow("another desktop") << "XFCE" << all << "pavucontrol ";
        QTest::newRow("another desktop, PipeWire's control")
            << "XFCE" << QStringList{"pwvucontrol", "gnome-control-center"} << "pwvucontrol ";
        // An empty desktop string yields no names to match and takes the general order, in which
        // the desktops' settings come last but still count.
        QTest::newRow("no desktop, only GNOME's settings")
            << "" << QStringList{"gnome-control-center"} << "gnome-control-center sound";
        QTest::newRow("no desktop, only KDE's settings")
            << "" << QStringList{"kcmshell5"} << "kcmshell5 kcm_pulseaudio";
    }
    void startsTheDesktopsOwnSoundSettings()
    {
        QFETCH(QString, desktop);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        Fixture f;
        for (const QString& name : present)
            f.plant(f.system, name, name);

        const TVolumeControl volume({f.system}, TVolumeControl::Commands(desktop));
        QVERIFY(volume.Start());
        // "systemsettings kcm_pulseaudio" splits at its first space into the marker's name and the
        // arguments its content must show.
        const QString program = expected.section(QLatin1Char(' '), 0, 0);
        QTRY_VERIFY(f.ran(program));
        QCOMPARE(f.allRan(), QStringList{program});
        QFile marker(QDir(f.markers).filePath(program));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(marker.readAll()).trimmed(), expected.section(QLatin1Char(' '), 1));
    }

    void startsTheProgramWithoutArguments()
    {
        Fixture f;
        f.plant(f.system, "pavucontrol", "pavucontrol");
        QVERIFY(TVolumeControl({f.system}, Programs).Start());
        QTRY_VERIFY(f.ran("pavucontrol"));
        QFile marker(QDir(f.markers).filePath("pavucontrol"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        // Compared untrimmed: echo given no arguments writes only its newline.
        QCOMPARE(marker.readAll(), QByteArray("\n"));
    }

    void aPreferredProgramInALaterFolderWins()
    {
        Fixture f;
        const QString second = QDir(f.root.path()).filePath("second");
        QVERIFY(QDir().mkpath(second));
        f.plant(f.system, "pavucontrol-qt", "qt port");
        f.plant(second, "pavucontrol", "preferred");
        // Commands are the outer loop of the search and folders the inner one, so pavucontrol is
        // looked for in both folders before pavucontrol-qt is considered at all.
        QCOMPARE(TVolumeControl({f.system, second}, Programs).Find(), QDir(second).filePath("pavucontrol"));
    }

    // Only regular files that may be executed count; anything else is passed
    // over for the next candidate.
    void skipsWhatCannotBeExecuted_data()
    {
        QTest::addColumn<bool>("asDirectory");
        QTest::newRow("not executable") << false;
        QTest::newRow("a folder") << true;
    }
    void skipsWhatCannotBeExecuted()
    {
        QFETCH(bool, asDirectory);
        Fixture f;
        // A folder normally carries execute permission, so the regular-file check is what rejects
        // it; the script is a regular file and fails on its missing execute bit.
        if (asDirectory)
            QVERIFY(QDir(f.system).mkdir("pavucontrol"));
        else
            f.plant(f.system, "pavucontrol", "pavucontrol", false);
        f.plant(f.system, "pavucontrol-qt", "pavucontrol-qt");
        QCOMPARE(TVolumeControl({f.system}, Programs).Find(), QDir(f.system).filePath("pavucontrol-qt"));
    }

    void neverStartsAProgramFromTheCurrentFolderOrARelativePathEntry()
    {
        Fixture f;
        f.plant(f.current, "pavucontrol", "current folder");
        f.plant(f.relativeBin, "pavucontrol-qt", "relative PATH entry");
        f.enterPlantedCurrentFolder();

        // Relative and empty folders in the list are ignored like PATH's.
        const TVolumeControl volume({f.system, ".", "relbin", "", "./"}, Programs);
        // The system folder holds no programs here. Resolved against the current folder, "." would
        // give pavucontrol and "relbin" pavucontrol-qt, so an empty result shows that neither
        // entry was searched.
        QCOMPARE(volume.Find(), QString());
        QVERIFY(!volume.Start());
        QVERIFY(f.allRan().isEmpty());
    }

    void theSystemLookupPassesOverPlantedPrograms()
    {
        Fixture f;
        f.plant(f.current, "pavucontrol", "current folder");
        f.plant(f.relativeBin, "pavucontrol", "relative PATH entry");
        f.enterPlantedCurrentFolder();

        // Not started: on a machine with a real volume control it would open.
        const QString found = TVolumeControl().Find();
        // Either outcome is valid, since it depends on what the machine has installed.
        if (!found.isEmpty()) {
            QVERIFY(QDir::isAbsolutePath(found));
            // absolutePath does not resolve symbolic links, so a program found through /bin still
            // reports /bin where that is a link to /usr/bin.
            QVERIFY(TVolumeControl::SystemFolders().contains(QFileInfo(found).absolutePath()));
            // Reads the same XDG_CURRENT_DESKTOP as the default constructor did, so both lists
            // agree.
            const TVolumeCommands commands = TVolumeControl::Commands();
            QVERIFY(std::any_of(commands.cbegin(), commands.cend(), [&](const TVolumeCommand& command) {
                return command.Program == QFileInfo(found).fileName();
            }));
        }
        QVERIFY(!found.startsWith(f.root.path()));
    }

    void theSystemFoldersAreAbsoluteAndExcludeLocalInstalls()
    {
        const QStringList folders = TVolumeControl::SystemFolders();
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(!folders.isEmpty());
        for (const QString& folder : folders)
            QVERIFY2(QDir::isAbsolutePath(folder), qPrintable(folder));
        QVERIFY(!folders.contains("/usr/local/bin"));
    }

    void aMissingProgramStartsNothing()
    {
        Fixture f;
        // The folder exists but is empty: the search runs out of candidates, and Start returns
        // false on the empty program path before any launch.
        const TVolumeControl volume({f.system}, Programs);
        QCOMPARE(volume.Find(), QString());
        QVERIFY(!volume.Start());
    }
};

QTEST_GUILESS_MAIN(VolumeControlTest)
#include "tst_volumecontrol.moc"
