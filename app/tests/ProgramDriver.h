#pragma once

// Driving the built program on a private X server the way a user does:
// the program as a child process whose standard error is collected, and a
// driver that finds its windows by name (xdotool), clicks, types and reads
// the screen; TProgramSession sets up the private servers around it. Shared
// by the program tests. Test thread only.

#include "testsupport/testsupport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// Window position the program gives itself; without a window manager there
// is no title bar, so the menu bar starts there.
constexpr int ProgramWindowLeft = 100; // pixels
constexpr int ProgramWindowTop = 100;  // pixels

// Colours of the program's drawing: the disc of the "Exit" glyph, the
// waveform, the frames of the plots.
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Lime = qRgb(0, 255, 0);
constexpr QRgb Gray = qRgb(128, 128, 128);

// The program in its own working folder. Its standard error is collected
// and passed on to the test's own standard error as it comes, so that
// sanitizer reports show in the test log.
class TProgram
{
public:
    explicit TProgram(const QString& path, const QProcessEnvironment& environment);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    QProcess& Process() { return FProcess; }
    // A file in the working folder, where the file dialog opens.
    QString FilePath(const QString& name) const { return FFolder.filePath(name); }
    qint64 Pid() const { return FProcess.processId(); }
    bool IsRunning() const { return FProcess.state() == QProcess::Running; }
    // Everything the program wrote to standard error so far.
    QByteArray ErrorOutput();
    // Waits for the end while collecting standard error; true when it ended.
    bool WaitForFinished(int timeoutMs);

    // Resident memory (VmRSS) in KiB; -1 when unknown.
    qint64 ResidentKiB() const;
    // User plus system CPU time in seconds; -1 when unknown.
    double CpuSeconds() const;

private:
    void collect();

    QTemporaryDir FFolder;
    QProcess FProcess;
    QByteArray FErrorOutput;
};

// A visible top-level window of the X server.
struct TWindow
{
    QString Id;
    QString Name;
    QRect Geometry;
};

class TDriver
{
public:
    TDriver(const TestXvfb& x, TProgram& program);

    // Waits until the main window shows and remembers it.
    bool FindMainWindow(int timeoutMs);
    QString MainWindowId() const { return FMainId; }
    QRect MainGeometry() const;

    // Waits `ms` while the test's event loop runs and the program's
    // standard error is collected.
    void Pause(int ms);

    bool XdoTool(const QStringList& arguments, QByteArray* output = nullptr) const;
    bool Click(QPoint at) const;
    // Presses keys one after the other ("alt+f Return").
    bool Key(const QString& keys) const;
    // Types `text` with `delayMs` between the characters.
    bool Type(const QString& text, int delayMs) const;
    // Gives the main window the keyboard: without a window manager nothing
    // hands the focus back when a dialog closes. Clicks the black margin of
    // the client area, where no control is.
    bool FocusMainWindow() const;

    // Visible windows of the private X server other than the main
    // window: dialogs and message boxes (tool tips and menus, lower than
    // MinimumDialogHeight, are left out unless a lower limit is given).
    QList<TWindow> OtherWindows(int minimumHeight = MinimumDialogHeight) const;
    // Waits until a window whose name matches `namePattern` shows.
    std::optional<TWindow> WaitForWindow(const QString& namePattern, int timeoutMs,
                                         int minimumHeight = MinimumDialogHeight);
    // Waits until no window other than the main one shows.
    bool WaitUntilOnlyMainWindow(int timeoutMs);
    // Waits until `window` has the keyboard. A dialog shows before the
    // program hands it the focus: keys sent in between go to the window
    // behind it, which the dialog blocks, and are lost.
    bool WaitForFocus(const TWindow& window, int timeoutMs);

    // Opens a menu of the main window by its access key ("alt+s"), waits
    // until it shows, then presses `keys` in it ("Up Return").
    bool MenuCommand(const QString& menuKey, const QString& keys);
    // True when, after a command, no window but the main one stays: a
    // message box stays until it is answered, anything else goes by itself.
    // The names of the windows still there go to *description.
    bool SettlesWithoutBox(QString* description = nullptr);

    // "File", "Open Wave...", the path typed into the dialog, Return.
    // True once the dialog has closed again.
    bool OpenWave(const QString& path);
    // Presses Return in the one message box named `namePattern` (a
    // regular expression) and waits until it has gone. The box's name,
    // or an explanation of what showed instead, goes to *description.
    bool AnswerBox(const QString& namePattern, QString* description = nullptr);

    // The centre of the "Exit" button: the red disc of its glyph at the
    // right edge of the main window; null when not found.
    QPoint ExitButton() const;
    QImage Screenshot() const { return FX.Screenshot(); }

    static constexpr int MinimumDialogHeight = 50; // pixels

private:
    const TestXvfb& FX;
    TProgram& FProgram;
    QString FMainId;
};

// Which sound server the program meets: a private sound server whose input
// is a pipe fed by the test, one whose input records what it plays, one
// with no devices of the test's (Start then waits for no recording), or none.
enum class TSound { PipeMicrophone, Loopback, NoDevices, NoServer };

struct TSessionOptions
{
    QSize Screen = QSize(1024, 768);
    TSound Sound = TSound::PipeMicrophone;
    // With PipeMicrophone: the live signal written into the pipe from the
    // moment the program records; without one nothing is written.
    TSampleFunction Microphone{};
    // Further settings of the program's environment, such as sanitizer options.
    std::function<void(QProcessEnvironment&)> AddToEnvironment{};
    // ms for the program to start recording from the sound server.
    int RecordingTimeoutMs = 20000;
    // The kind of sound server: PulseAudio or PipeWire.
    TestSoundServer::Kind Server = TestSoundServer::Kind::PulseAudio;
    // A real window manager (openbox) on the X server, placing and framing
    // the windows as a desktop does.
    bool WindowManager = false;
    // The server is stopped (SIGSTOP) before the program starts; Start()
    // then waits only for the main window, and ResumeServer() lets the
    // server go on and starts the microphone.
    bool StallServerAtStart = false;
};

// The program with what it needs around it: a private X server, the sound
// server of the options, the program in their environment, the microphone
// and a driver. Members end in reverse order: the program before the servers.
class TProgramSession
{
public:
    TProgramSession(const QString& programPath, TSessionOptions options = {});
    TProgramSession(const TProgramSession&) = delete;
    TProgramSession& operator=(const TProgramSession&) = delete;

    // Starts the servers, then the program; waits until it records (with a
    // sound server), starts the microphone and waits until the main window
    // shows. False with the reason in ErrorString().
    bool Start();
    // With StallServerAtStart: lets the server go on, waits until the
    // program records and starts the microphone.
    bool ResumeServer();
    // ms from the program's start until its main window showed.
    qint64 WindowShownAfterMs() const { return FWindowShownAfterMs; }
    QString ErrorString() const { return FError; }

    // After a successful Start():
    TestXvfb& X() { return FX; }
    TestSoundServer& Audio() { return *FAudio; }
    TestPipeWriter& Microphone() { return *FMicrophone; }
    TProgram& Program() { return *FProgram; }
    TDriver& Driver() { return *FDriver; }

    // Once only the main window shows, clicks "Exit" and waits at most
    // timeoutMs for the end; checks that the program ended normally with
    // code 0 and that no sanitizer reported anything on its standard error.
    void VerifyEndsOnExit(int timeoutMs);

private:
    bool fail(const QString& reason);
    bool StartMicrophone();

    QString FProgramPath;
    TSessionOptions FOptions;
    TestXvfb FX;
    std::optional<TestWindowManager> FWindowManager;
    std::unique_ptr<TestSoundServer> FAudio;
    std::optional<TestNoSoundServer> FNoServer;
    std::optional<TProgram> FProgram;
    std::optional<TestPipeWriter> FMicrophone;
    std::optional<TDriver> FDriver;
    QString FError;
    qint64 FWindowShownAfterMs = -1;
};

// Pixels of one colour inside a rectangle of a screenshot.
QList<QPoint> PixelsOf(const QImage& shot, QRgb colour, const QRect& area);
// The centre of a set of points; null when there are none.
QPoint Centre(const QList<QPoint>& points);
// Height in rows of the green waveform drawn inside `area`; 0 when none.
int WaveRows(const QImage& shot, const QRect& area);

// The amplitude of a tone at a point of its length, from 0 (its start) to 1.
using TAmplitude = std::function<double(double progress)>;

// A 16-bit mono 16 kHz WAV file of `seconds` of a 1000 Hz sine.
bool WriteMonoTone(const QString& path, double seconds, const TAmplitude& amplitude);
bool WriteMonoTone(const QString& path, double seconds, double amplitude = 12000);
// The same as a stereo file, which the program refuses.
bool WriteStereoTone(const QString& path, double seconds);
// A WAV header that claims one second of data followed by only 100 bytes.
bool WriteTruncatedWave(const QString& path);

// A voice-like live signal: a fundamental gliding between 150 and 250 Hz
// with four harmonics, in syllables of about 200 ms, with pauses.
TSampleFunction VoiceLike(int sampleRate = 16000);
