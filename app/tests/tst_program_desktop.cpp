// The built program as a desktop meets it: what it says on the command line
// before any window, what it says without a display, the name and icon a
// dock knows it by on X11 and Wayland, where its boxes open under a real
// window manager, and the chart's read-out under a press of the button.
#include "app/tests/ProgramDriver.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString Program = QStringLiteral(VORLENA_PROGRAM);
const QString DesktopId = QStringLiteral("org.vorlena.Vorlena");
const QByteArray NoDisplayLine = "vorlena: no graphical display (DISPLAY and WAYLAND_DISPLAY are not set or cannot be "
                                 "reached); start it from a desktop session\n";
constexpr int CalibrationMs = 2000; // ms: the noise measurement after start-up, with margin
constexpr int QuickExitMs = 5000;   // ms for an answer that needs no window

// The test's environment without any display and without a sound server.
QProcessEnvironment WithoutDisplay(const TestNoSoundServer& noServer)
{
    QProcessEnvironment environment = MakeEnvironment({},
                                                      {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                                       QStringLiteral("WAYLAND_SOCKET"),
                                                       QStringLiteral("QT_QPA_PLATFORM")});
    noServer.AddTo(environment);
    return environment;
}

struct TOutcome
{
    bool Finished = false;
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
};

TOutcome RunProgram(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(Program, arguments);
    TOutcome outcome;
    outcome.Finished = process.waitForFinished(timeoutMs);
    if (!outcome.Finished)
        StopProcess(process, SIGKILL);
    outcome.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.Output = process.readAllStandardOutput();
    outcome.Errors = process.readAllStandardError();
    return outcome;
}

// The centre of a window's own area, as the desktop reports it.
QPoint CentreOf(const QRect& window)
{
    return window.topLeft() + QPoint(window.width() / 2, window.height() / 2);
}

} // namespace

class TestProgramDesktop : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void noReachableDisplayIsSaidInOneLine_data();
    void noReachableDisplayIsSaidInOneLine();
    void qtsOwnPlatformsStillNeedNoDisplay_data();
    void qtsOwnPlatformsStillNeedNoDisplay();
    void theX11WindowCarriesTheDesktopNameAndIcon();
    void theWaylandWindowCarriesTheDesktopName();
    void boxesOpenCentredOnTheMainWindow_data();
    void boxesOpenCentredOnTheMainWindow();
    void aPressShowsTheReadOutAtOnceAndItStays();
};

void TestProgramDesktop::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: vorlena [--help | --version] [Qt options]";
    QTest::newRow("--version") << QStringList{"--version"} << "vorlena " VORLENA_VERSION;
    QTest::newRow("--version after a Qt option")
        << QStringList{"-style", "Fusion", "--version"} << "vorlena " VORLENA_VERSION;
}

void TestProgramDesktop::helpAndVersionNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    const TestNoSoundServer noServer;
    const TOutcome outcome = RunProgram(arguments, WithoutDisplay(noServer), QuickExitMs);
    QVERIFY(outcome.Finished);
    QCOMPARE(outcome.ExitCode, 0);
    QCOMPARE(QString::fromUtf8(outcome.Output).section(QLatin1Char('\n'), 0, 0), firstLine);
    QCOMPARE(outcome.Errors, QByteArray());
}

// Instead of Qt's abort (exit 134, "Reinstalling the application may fix
// this problem"), one line and exit code 1, quickly.
void TestProgramDesktop::noReachableDisplayIsSaidInOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("settings"); // NAME=value
    QTest::newRow("neither is set") << QStringList{} << QStringList{};
    QTest::newRow("an X display nobody serves") << QStringList{} << QStringList{"DISPLAY=:1999"};
    QTest::newRow("a remote X display nobody serves") << QStringList{} << QStringList{"DISPLAY=localhost:1999.0"};
    QTest::newRow("a Wayland display nobody serves")
        << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-nobody", "XDG_RUNTIME_DIR=%1"};
    QTest::newRow("Wayland chosen, only an X display named")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:1999", "XDG_RUNTIME_DIR=%1"};
    QTest::newRow("-platform xcb") << QStringList{"-platform", "xcb"} << QStringList{"DISPLAY=:1999"};
    QTest::newRow("-display of nobody") << QStringList{"-display", ":1999"} << QStringList{};
}

void TestProgramDesktop::noReachableDisplayIsSaidInOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, settings);
    const TestNoSoundServer noServer;
    const QTemporaryDir runtime;
    QProcessEnvironment environment = WithoutDisplay(noServer);
    for (const QString& setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0),
                           setting.section(QLatin1Char('='), 1).replace(QStringLiteral("%1"), runtime.path()));
    const TOutcome outcome = RunProgram(arguments, environment, QuickExitMs);
    QVERIFY(outcome.Finished);
    QCOMPARE(outcome.ExitCode, 1);
    QCOMPARE(outcome.Errors, NoDisplayLine);
    QCOMPARE(outcome.Output, QByteArray());
}

// The platforms that need no display server are Qt's business as before:
// the program runs on them until it is asked to end.
void TestProgramDesktop::qtsOwnPlatformsStillNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << QString();
    QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"} << QString();
    QTest::newRow("QT_QPA_PLATFORM=offscreen") << QStringList{} << "offscreen";
    QTest::newRow("a list that falls back to offscreen") << QStringList{} << "wayland;offscreen";
}

void TestProgramDesktop::qtsOwnPlatformsStillNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    const TestNoSoundServer noServer;
    QProcessEnvironment environment = WithoutDisplay(noServer);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(Program, arguments);
    QVERIFY(process.waitForStarted());
    QVERIFY2(!process.waitForFinished(CalibrationMs), process.readAllStandardError().constData());
    QVERIFY(StopProcess(process, SIGTERM, 10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!process.readAllStandardError().contains("vorlena: no graphical display"));
}

// The class a dock matches against the desktop entry's StartupWMClass, and
// the icon a window manager shows in the frame and the task switcher.
void TestProgramDesktop::theX11WindowCarriesTheDesktopNameAndIcon()
{
    if (!TestWindowManager::Available())
        QSKIP("openbox or xprop is not installed (scripts/install-deps.sh --test)");
    TProgramSession session(Program, {.Sound = TSound::NoServer, .WindowManager = true});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    const QProcessEnvironment environment = session.X().Environment();
    QByteArray properties;
    QVERIFY(RunCommand(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), session.Driver().MainWindowId(), QStringLiteral("WM_CLASS"),
                        QStringLiteral("_NET_WM_ICON")},
                       environment, 5000, &properties));
    QVERIFY2(properties.contains("WM_CLASS(STRING) = \"vorlena\", \"org.vorlena.Vorlena\""), properties.left(300));
    // Pictures of one size or several: the theme's icon where the program is
    // installed, else the compiled-in one.
    QVERIFY2(properties.contains("_NET_WM_ICON(CARDINAL) = \tIcon ("), properties.left(300));

    QFile entry(QStringLiteral(VORLENA_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("\nStartupWMClass=" + DesktopId.toUtf8() + '\n'));
    QVERIFY(QFileInfo(QStringLiteral(VORLENA_DESKTOP_ENTRY)).fileName() == DesktopId + QStringLiteral(".desktop"));
    session.VerifyEndsOnExit(10000);
}

// The app id a Wayland compositor (GNOME, KDE) matches against the desktop
// entry, as the program announces it to the compositor.
void TestProgramDesktop::theWaylandWindowCarriesTheDesktopName()
{
    if (!TestWeston::Available())
        QSKIP("weston or Qt's Wayland platform (qt6-wayland) is not installed (scripts/install-deps.sh --test)");
    TestWeston weston;
    QVERIFY2(weston.Start(), qPrintable(weston.ErrorString()));
    const TestNoSoundServer noServer;
    QProcessEnvironment environment = MakeEnvironment();
    noServer.AddTo(environment);
    weston.AddTo(environment);
    // libwayland writes every request of the client to standard error.
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    // Under the sanitizers: Qt's Wayland plugin leaves libwayland's objects
    // to the end of the process, after the plugin is unloaded, where no
    // suppression can name them; the program's own leaks are looked for by
    // the X11 tests.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Read here, not passed on to the test's log: it is every request.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(Program, {});
    QVERIFY(program.waitForStarted());
    const QRegularExpression appId(QStringLiteral(R"re(xdg_toplevel@\d+\.set_app_id\("([^"]*)"\))re"));
    QByteArray requests;
    QString announced;
    QTRY_VERIFY_WITH_TIMEOUT((requests += program.readAllStandardError(),
                              announced = appId.match(QString::fromUtf8(requests)).captured(1),
                              !announced.isEmpty() || program.state() != QProcess::Running),
                             20000);
    QCOMPARE(announced, DesktopId);
    QVERIFY(requests.contains(".set_title(\"Vorlena\")"));
    QVERIFY(program.state() == QProcess::Running);
    QVERIFY(StopProcess(program, SIGTERM, 10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// Under a window manager, each box opens over the middle of the main
// window, whichever part of the program shows it.
void TestProgramDesktop::boxesOpenCentredOnTheMainWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("\"Program odczytuje tylko pliki MONO.\"") << "stereo"
                                                             << "^Error";
    QTest::newRow("\"Read beyond end of file.\"") << "truncated"
                                                  << "^Vorlena$";
    QTest::newRow("\"File not found.\"") << "deleted"
                                         << "^Vorlena$";
}

void TestProgramDesktop::boxesOpenCentredOnTheMainWindow()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    if (!TestWindowManager::Available())
        QSKIP("openbox or xprop is not installed (scripts/install-deps.sh --test)");
    QTemporaryDir files;
    const QString path = files.filePath(kind + QStringLiteral(".wav"));
    if (kind == QLatin1String("stereo"))
        QVERIFY(WriteStereoTone(path, 1));
    else if (kind == QLatin1String("truncated"))
        QVERIFY(WriteTruncatedWave(path));
    else
        QVERIFY(WriteMonoTone(path, 1));
    TProgramSession session(Program, {.Screen = QSize(1280, 1024), .Sound = TSound::NoServer, .WindowManager = true});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TDriver& driver = session.Driver();
    // Far from the screen's centre, where a box without a place of its own opens.
    QVERIFY(driver.XdoTool(
        {QStringLiteral("windowmove"), driver.MainWindowId(), QStringLiteral("420"), QStringLiteral("620")}));
    driver.Pause(CalibrationMs);

    QVERIFY(driver.OpenWave(path));
    if (kind == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(path));
        const QPoint exit = driver.ExitButton();
        QVERIFY(!exit.isNull());
        QVERIFY(driver.Click(exit - QPoint(0, 60))); // "Play"
    }
    const std::optional<TWindow> box = driver.WaitForWindow(caption, 10000);
    QVERIFY(box.has_value());
    const QPoint offset = CentreOf(box->Geometry) - CentreOf(driver.MainGeometry());
    // The two title bars may differ; the box's centre lies on the window's.
    constexpr int tolerance = 20; // pixels
    QVERIFY2(std::abs(offset.x()) <= tolerance && std::abs(offset.y()) <= tolerance,
             qPrintable(
                 QStringLiteral("the box is %1, %2 px off the main window's centre").arg(offset.x()).arg(offset.y())));
    QString shown;
    QVERIFY2(driver.AnswerBox(caption, &shown), qPrintable(shown));
    QVERIFY(session.Program().IsRunning());
}

// A plain left press on the chart shows the values under the pointer at
// once, where it was pressed, and the read-out stays while the pointer
// rests, the button let go included.
void TestProgramDesktop::aPressShowsTheReadOutAtOnceAndItStays()
{
    TProgramSession session(Program, {.Sound = TSound::NoServer});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    TDriver& driver = session.Driver();
    driver.Pause(CalibrationMs);
    const QPoint exit = driver.ExitButton();
    QVERIFY(!exit.isNull());
    // In the chart's plot area, left of the buttons and level with "Stop".
    const QPoint press(exit.x() - 400, exit.y() - 40);
    QVERIFY(driver.XdoTool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y())}));
    driver.Pause(1500); // past the time a resting pointer needs for a tooltip
    QVERIFY(driver.OtherWindows(0).isEmpty());

    QVERIFY(driver.XdoTool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    const auto readOut = [&] {
        const QList<TWindow> windows = driver.OtherWindows(0);
        return windows.isEmpty() ? std::optional<TWindow>() : std::optional<TWindow>(windows.constFirst());
    };
    // The pointer does not move: Qt's own tooltip would never come.
    std::optional<TWindow> tip;
    QTRY_VERIFY_WITH_TIMEOUT((tip = readOut()).has_value(), 3000);
    const QPoint fromPress = tip->Geometry.topLeft() - press;
    QVERIFY2(std::abs(fromPress.x()) <= 40 && std::abs(fromPress.y()) <= 40,
             qPrintable(QStringLiteral("%1, %2").arg(fromPress.x()).arg(fromPress.y())));

    QVERIFY(driver.XdoTool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    driver.Pause(3000);
    const std::optional<TWindow> after = readOut();
    QVERIFY(after.has_value());
    QCOMPARE(after->Geometry.topLeft(), tip->Geometry.topLeft());
    session.VerifyEndsOnExit(10000);
}

QTEST_GUILESS_MAIN(TestProgramDesktop)
#include "tst_program_desktop.moc"
