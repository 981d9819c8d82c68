/*
 * Runs the built program against private X and sound servers and operates it through the xdotool
 * command. A session starts the servers, passes their environment to the child process and then
 * hands out a driver that finds the main window. The driver's other calls build on that remembered
 * window id: they poll the visible windows, send clicks and keys, and read pixels from
 * screenshots. Its waits go through Pause, which also drains the child's standard error. The
 * remaining functions analyse screenshots and make WAV files and live test signals.
 */
#include "app/tests/ProgramDriver.h"

#include <QElapsedTimer>

#include "testsupport/WavFixture.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <numbers>
#include <utility>

namespace {

constexpr int PollMs = 50;             // ms between checks while waiting
constexpr int DialogTimeoutMs = 10000; // ms for a dialog to show or go
constexpr int TypeDelayMs = 5;         // ms between typed characters
constexpr int SettleMs = 300;          // ms for a command's window to show

// Builds interleaved little-endian 16-bit samples with the same value in every channel. At 16000
// frames per second a 1000 Hz period takes 16 frames, so frame 4 is the first positive peak and
// has the full amplitude. The amplitude function gets n / frames, which starts at 0 and stays just
// below 1; its result must fit in 16 bits, at most 32767.
QByteArray ToneSamples(qint32 frames, int channels, const TAmplitude& amplitude)
{
    QByteArray data(frames * 2 * channels, '\0');
    for (qint32 n = 0; n < frames; ++n) {
        const double sine = std::sin(2 * std::numbers::pi * 1000 * n / 16000);
        const auto value = qint16(std::lround(amplitude(double(n) / frames) * sine));
        for (int c = 0; c < channels; ++c)
            qToLittleEndian(quint16(value), data.data() + 2 * (n * channels + c));
    }
    return data;
}

} // namespace

// Only begins the start: the caller has to wait for the process and check for errors. Standard
// error is the one output left connected, because collect() reads it.
TProgram::TProgram(const QString& path, const QProcessEnvironment& environment)
{
    FProcess.setProcessEnvironment(environment);
    FProcess.setWorkingDirectory(FFolder.path());
    FProcess.setStandardInputFile(QProcess::nullDevice());
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.start(path, {});
}

// Kills the program if it still runs, then fetches what it wrote last. This happens before the
// members go, so the working folder outlives the process that uses it.
TProgram::~TProgram()
{
    StopProcess(FProcess, SIGKILL, 1000);
    collect();
}

// Moves the pending standard error into FErrorOutput and copies it to the test's own. Reading
// empties the process's buffer, so other code must take the text from ErrorOutput() and not from
// the process, or parts would be missing here.
void TProgram::collect()
{
    const QByteArray fresh = FProcess.readAllStandardError();
    if (fresh.isEmpty())
        return;
    FErrorOutput += fresh;
    std::fwrite(fresh.constData(), 1, std::size_t(fresh.size()), stderr);
    std::fflush(stderr);
}

QByteArray TProgram::ErrorOutput()
{
    collect();
    return FErrorOutput;
}

// Waits in slices of at most PollMs, so that output is passed on while the program still runs. The
// last collect() comes after the loop because a program may write right up to its end. On a
// timeout the process is left running and the result is false.
bool TProgram::WaitForFinished(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (FProcess.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            break;
        FProcess.waitForReadyRead(PollMs);
        collect();
    }
    FProcess.waitForFinished(0);
    collect();
    return FProcess.state() == QProcess::NotRunning;
}

qint64 TProgram::ResidentKiB() const
{
    const auto usage = ReadProcessUsage(Pid());
    return usage ? usage->ResidentKiB : -1;
}

double TProgram::CpuSeconds() const
{
    const auto usage = ReadProcessUsage(Pid());
    return usage ? usage->CpuSeconds : -1;
}

TDriver::TDriver(const TestXvfb& x, TProgram& program)
    : FX(x)
    , FProgram(program)
{
}

// Sleeps in slices and cuts the last one to the time left: Pause(120) waits 50, 50 and about 20
// ms. ErrorOutput() is called for its side effect, collecting the program's messages; its result
// is not needed.
void TDriver::Pause(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QTest::qWait(int(std::min<qint64>(PollMs, deadline.remainingTime())));
        FProgram.ErrorOutput();
    }
}

// Runs with the private X server's environment, so the input and searches go to that display and
// not to the desktop the test was started from.
bool TDriver::XdoTool(const QStringList& arguments, QByteArray* output) const
{
    return RunCommand(QStringLiteral("xdotool"), arguments, FX.Environment(), 5000, output);
}

bool TDriver::Click(QPoint at) const
{
    return XdoTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// Splits at spaces into separate key arguments: "alt+f Return" becomes the chord alt+f followed by
// Return.
bool TDriver::Key(const QString& keys) const
{
    return XdoTool(QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' ')));
}

bool TDriver::Type(const QString& text, int delayMs) const
{
    return XdoTool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text});
}

bool TDriver::FocusMainWindow() const
{
    // Two pixels right of the window's left edge, a few below the menu bar:
    // the client area's margin left of the waveform view, at any size.
    const QRect window = MainGeometry();
    // For a window at (100, 100) this clicks at (102, 125).
    return Click(QPoint(window.left() + 2, window.top() + 25));
}

// Must succeed before the calls that use FMainId: MainGeometry asks for that window, and
// OtherWindows leaves it out by its id. The anchored pattern keeps out dialogs whose titles merely
// contain the program's name. While several windows match, it goes on polling instead of picking
// one.
bool TDriver::FindMainWindow(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QByteArray output;
        if (XdoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Vorlena$")},
                    &output)) {
            const QList<QByteArray> ids = output.trimmed().split('\n');
            if (ids.size() == 1) {
                FMainId = QString::fromLatin1(ids.constFirst());
                return true;
            }
        }
        Pause(PollMs);
    }
    return false;
}

// Parses the KEY=VALUE lines that xdotool prints with --shell and ignores the other keys and blank
// lines. When the command fails the rectangle is null, which ExitButton tests for with isEmpty().
QRect TDriver::MainGeometry() const
{
    QByteArray output;
    if (!XdoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), FMainId}, &output))
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair.at(1).toInt();
        if (pair.at(0) == "X")
            x = value;
        else if (pair.at(0) == "Y")
            y = value;
        else if (pair.at(0) == "WIDTH")
            width = value;
        else if (pair.at(0) == "HEIGHT")
            height = value;
    }
    return QRect(x, y, width, height);
}

// Takes a fresh list at each call, so a window may vanish between the search and the questions
// about it; such a window is skipped. A failed search gives an empty list, which callers cannot
// tell from there being no other window.
QList<TWindow> TDriver::OtherWindows(int minimumHeight) const
{
    QList<TWindow> windows;
    // The program's windows by the process it names on each of them, so a
    // window manager's frames are left out. (A search for a name pattern
    // misses menus, which have no name, and names with non-ASCII
    // characters, such as "Open — Vorlena".)
    QByteArray ids;
    if (!XdoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(FProgram.Pid())},
                 &ids))
        return windows;
    for (const QByteArray& rawId : ids.trimmed().split('\n')) {
        const QString id = QString::fromLatin1(rawId.trimmed());
        if (id.isEmpty() || id == FMainId)
            continue;
        QByteArray name, geometry;
        if (!XdoTool({QStringLiteral("getwindowname"), id}, &name)
            || !XdoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &geometry))
            continue; // gone meanwhile
        TWindow window{id, QString::fromUtf8(name.trimmed()), {}};
        int left = 0, top = 0, width = 0, height = 0;
        for (const QByteArray& line : geometry.split('\n')) {
            if (line.startsWith("X="))
                left = line.mid(2).toInt();
            if (line.startsWith("Y="))
                top = line.mid(2).toInt();
            if (line.startsWith("WIDTH="))
                width = line.mid(6).toInt();
            if (line.startsWith("HEIGHT="))
                height = line.mid(7).toInt();
        }
        window.Geometry = QRect(left, top, width, height);
        // The root window covers the screen, at least 1024 x 768; no window
        // of the program is that large.
        const bool root = left == 0 && top == 0 && width >= 1024 && height >= 768;
        if (height >= minimumHeight && !root)
            windows << window;
    }
    return windows;
}

// Returns the first window that matches. The pattern may match anywhere in the name, so callers
// that mean the beginning write "^". The deadline is tested after the look, which makes a timeout
// of 0 a single check, as OpenWave uses it.
std::optional<TWindow> TDriver::WaitForWindow(const QString& namePattern, int timeoutMs, int minimumHeight)
{
    const QRegularExpression pattern(namePattern);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) { // looks at least once, also with no time to wait
        for (const TWindow& window : OtherWindows(minimumHeight))
            if (pattern.match(window.Name).hasMatch())
                return window;
        if (deadline.hasExpired())
            return std::nullopt;
        Pause(PollMs);
    }
}

// Uses the default height limit, so a tool tip lower than MinimumDialogHeight does not hold it up.
bool TDriver::WaitUntilOnlyMainWindow(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!OtherWindows().isEmpty()) {
        if (deadline.hasExpired())
            return false;
        Pause(PollMs);
    }
    return true;
}

// Compares ids as the decimal text xdotool prints for both the search and the focus. A failed
// query counts as not focused yet and is tried again until the deadline.
bool TDriver::WaitForFocus(const TWindow& window, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QByteArray focus;
        if (XdoTool({QStringLiteral("getwindowfocus")}, &focus) && QString::fromLatin1(focus.trimmed()) == window.Id)
            return true;
        if (deadline.hasExpired())
            return false;
        Pause(PollMs);
    }
}

// Clicks the main window first because the access key goes to whichever window has the keyboard.
// The height limit of 1 lets menus lower than MinimumDialogHeight count while it waits for the
// menu to show.
bool TDriver::MenuCommand(const QString& menuKey, const QString& keys)
{
    if (!FocusMainWindow() || !Key(menuKey))
        return false;
    // The menu is a window of its own; keys sent before it shows would go
    // to the main window.
    if (!WaitForWindow(QStringLiteral("."), DialogTimeoutMs, 1))
        return false;
    return Key(keys);
}

bool TDriver::SettlesWithoutBox(QString* description)
{
    // Gives a box time to appear; without this pause the wait below could succeed at once, before
    // the command had opened anything. A box that stays makes the call take about 10.3 s, the
    // pause plus DialogTimeoutMs.
    Pause(SettleMs);
    if (WaitUntilOnlyMainWindow(DialogTimeoutMs))
        return true;
    if (description) {
        QStringList shown;
        for (const TWindow& window : OtherWindows())
            shown << QStringLiteral("\"%1\"").arg(window.Name);
        *description = QStringLiteral("still showing: ") + shown.join(QStringLiteral(", "));
    }
    return false;
}

// Waits for the dialog's focus and not just its appearance, since characters typed earlier would
// be lost from the path. True says that the dialog has gone, not that the file was accepted; a
// message box may still follow, which AnswerBox can check.
bool TDriver::OpenWave(const QString& path)
{
    if (!MenuCommand(QStringLiteral("alt+f"), QStringLiteral("Return")))
        return false;
    const std::optional<TWindow> dialog = WaitForWindow(QStringLiteral("^Open"), DialogTimeoutMs);
    if (!dialog || !WaitForFocus(*dialog, DialogTimeoutMs))
        return false;
    if (!Type(path, TypeDelayMs) || !Key(QStringLiteral("Return")))
        return false;
    // The dialog closes; the file is read right after.
    const QDeadlineTimer deadline(DialogTimeoutMs);
    // A timeout of 0 looks once, so this loop runs until a look finds no such window.
    while (WaitForWindow(QStringLiteral("^Open"), 0)) {
        if (deadline.hasExpired())
            return false;
        Pause(PollMs);
    }
    return true;
}

// The name is stored before Return is sent, so the caller has it even when the key cannot be sent
// or the box does not close. If no box shows, the description lists the windows that did.
bool TDriver::AnswerBox(const QString& namePattern, QString* description)
{
    const auto box = WaitForWindow(namePattern, DialogTimeoutMs);
    if (!box) {
        if (description) {
            QStringList shown;
            for (const TWindow& window : OtherWindows())
                shown << window.Name;
            *description = QStringLiteral("no box named %1; other windows: [%2]")
                               .arg(namePattern, shown.join(QStringLiteral(", ")));
        }
        return false;
    }
    if (description)
        *description = box->Name;
    // The box has the keyboard when it shows; Return presses its OK button.
    if (!Key(QStringLiteral("Return")))
        return false;
    return WaitUntilOnlyMainWindow(DialogTimeoutMs);
}

// Searches the 100 columns left of the window's last one. For a window at x = 100 that is 788
// wide, right() is 887 and the columns are 787 to 886. Without a red pixel there, Centre returns a
// null point.
QPoint TDriver::ExitButton() const
{
    const QRect window = MainGeometry();
    const QImage shot = FX.Screenshot();
    if (shot.isNull() || window.isEmpty())
        return {};
    // The buttons stand at the right edge, within 100 pixels of it.
    return Centre(PixelsOf(shot, Red, QRect(window.right() - 100, window.top(), 100, window.height())));
}

// The screen size is read from FOptions, because the parameter has been moved from by then. This
// needs FOptions to stay declared before FX in the class, as members are initialized in that
// order.
TProgramSession::TProgramSession(const QString& programPath, TSessionOptions options)
    : FProgramPath(programPath)
    , FOptions(std::move(options))
    , FX(FOptions.Screen)
{
}

// Returns false so that a step can store its reason and leave in one statement.
bool TProgramSession::fail(const QString& reason)
{
    FError = reason;
    return false;
}

// The order matters: the program can find the servers only through the environment it is started
// with, so they must be up and have added their settings first. A failure returns at once and
// leaves what has started to the destructor.
bool TProgramSession::Start()
{
    if (!FX.Start())
        return fail(QStringLiteral("X server: ") + FX.ErrorString());
    // emplace() fills the optional before Start is tried, so its error text can still be read
    // after a failure.
    if (FOptions.WindowManager && !FWindowManager.emplace().Start(FX))
        return fail(QStringLiteral("window manager: ") + FWindowManager->ErrorString());
    QProcessEnvironment environment = MakeEnvironment();
    FX.AddTo(environment);
    // In this case FAudio stays null; StartMicrophone tests for that, while Audio() and
    // ResumeServer() must not be called.
    if (FOptions.Sound == TSound::NoServer) {
        FNoServer.emplace().AddTo(environment);
    } else {
        FAudio = TestSoundServer::Make(FOptions.Server,
                                       FOptions.Sound == TSound::Loopback ? TestSoundServer::Configuration::Loopback
                                           : FOptions.Sound == TSound::NoDevices
                                           ? TestSoundServer::Configuration::NoDevices
                                           : TestSoundServer::Configuration::PipeMicrophone);
        if (!FAudio->Start())
            return fail(QStringLiteral("sound server: ") + FAudio->ErrorString());
        FAudio->AddTo(environment);
        // Stopped only after it has started and before the program does, so the program meets a
        // server that exists but does not answer.
        if (FOptions.StallServerAtStart && !FAudio->Pause())
            return fail(QStringLiteral("the sound server does not stop"));
    }
    // Applied last, so the test can override what the servers have set.
    if (FOptions.AddToEnvironment)
        FOptions.AddToEnvironment(environment);

    // Runs from before the process is created. Without a stalled server the measured time also
    // includes the wait for recording in StartMicrophone, so it is an upper bound for when the
    // window showed.
    QElapsedTimer started;
    started.start();
    FProgram.emplace(FProgramPath, environment);
    if (!FProgram->Process().waitForStarted())
        return fail(QStringLiteral("the program did not start: ") + FProgram->Process().errorString());
    // A stopped server cannot report a recording stream, so with StallServerAtStart this step is
    // left to ResumeServer().
    if (!FOptions.StallServerAtStart && !StartMicrophone())
        return false;
    FDriver.emplace(FX, *FProgram);
    if (!FDriver->FindMainWindow(20000))
        return fail(QStringLiteral("the main window does not show"));
    FWindowShownAfterMs = started.elapsed();
    return true;
}

bool TProgramSession::ResumeServer()
{
    if (!FAudio->Resume())
        return fail(QStringLiteral("the sound server does not go on"));
    return StartMicrophone();
}

// Waits for the recording stream before the pipe is fed, so the signal begins when the program is
// listening. Loopback waits too, though it has no pipe to feed.
bool TProgramSession::StartMicrophone()
{
    if (FAudio && FOptions.Sound != TSound::NoDevices
        && !FAudio->WaitForRecordingStreams(1, FOptions.RecordingTimeoutMs))
        return fail(QStringLiteral("the program records nothing; the sound server's log:\n")
                    + QString::fromLocal8Bit(FAudio->Log()));
    if (FOptions.Microphone) {
        // Also guards the next step: with NoServer, FAudio is null and must not be asked for its
        // pipe.
        if (FOptions.Sound != TSound::PipeMicrophone)
            return fail(QStringLiteral("a microphone signal needs the pipe microphone"));
        if (!FMicrophone.emplace(FAudio->FifoPath(), FOptions.Microphone).Start())
            return fail(QStringLiteral("the microphone's pipe does not open"));
    }
    return true;
}

// The QVERIFY macros return from this function only, so a caller that goes on afterwards must
// check for itself whether the test has failed. An open modal box would block the click on Exit,
// hence the first wait.
void TProgramSession::VerifyEndsOnExit(int timeoutMs)
{
    QVERIFY(FDriver->WaitUntilOnlyMainWindow(5000));
    const QPoint exit = FDriver->ExitButton();
    QVERIFY2(!exit.isNull(), "no Exit button on the screen");
    QVERIFY(FDriver->Click(exit));
    QVERIFY2(FProgram->WaitForFinished(timeoutMs), "Exit did not end the program");
    // Read after the end, because LeakSanitizer reports as the process exits. The reports are
    // checked before the exit code, so a failure names the sanitizer and not merely a nonzero
    // code.
    const QByteArray errors = FProgram->ErrorOutput();
    QVERIFY2(!errors.contains("ERROR: AddressSanitizer"), "AddressSanitizer reported an error");
    QVERIFY2(!errors.contains("runtime error:"), "UndefinedBehaviorSanitizer reported an error");
    QVERIFY2(!errors.contains("ERROR: LeakSanitizer"), "LeakSanitizer reported a leak");
    QCOMPARE(FProgram->Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProgram->Process().exitCode(), 0);
}

// Matches the exact colour, so blended edge pixels are left out. The area is clipped to the image,
// and a null image gives an empty list.
QList<QPoint> PixelsOf(const QImage& shot, QRgb colour, const QRect& area)
{
    QList<QPoint> found;
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
            if (shot.pixel(x, y) == colour)
                found << QPoint(x, y);
    return found;
}

QPoint Centre(const QList<QPoint>& points)
{
    QPoint sum;
    for (const QPoint& p : points)
        sum += p;
    // The division rounds to the nearest pixel: (10, 4) and (13, 4) give (12, 4). The test for no
    // points avoids dividing by zero.
    return points.isEmpty() ? QPoint() : sum / points.size();
}

// Counts from the highest to the lowest green row, gaps included: rows 120 to 139 give 20. A
// bottom still at -1 means that no pixel was found.
int WaveRows(const QImage& shot, const QRect& area)
{
    int top = shot.height(), bottom = -1;
    for (const QPoint& p : PixelsOf(shot, Lime, area)) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return bottom < 0 ? 0 : bottom - top + 1;
}

bool WriteMonoTone(const QString& path, double seconds, const TAmplitude& amplitude)
{
    // A fraction of a frame is dropped; 0.5 s gives 8000 frames, or 16000 bytes.
    const auto frames = qint32(seconds * 16000);
    return TWavFixture().data(ToneSamples(frames, 1, amplitude)).WriteTo(path);
}

bool WriteMonoTone(const QString& path, double seconds, double amplitude)
{
    return WriteMonoTone(path, seconds, [amplitude](double) { return amplitude; });
}

bool WriteStereoTone(const QString& path, double seconds)
{
    const auto frames = qint32(seconds * 16000);
    // The channel count in the header and the one given to ToneSamples must agree, or the frames
    // would be read wrongly.
    return TWavFixture().channels(2).data(ToneSamples(frames, 2, [](double) { return 8000.0; })).WriteTo(path);
}

// The 50 frames written are 100 bytes. The claimed size adds 36, a 44-byte header less the 8 bytes
// that a RIFF size leaves out, to 16000 frames of 2 bytes.
bool WriteTruncatedWave(const QString& path)
{
    // The RIFF size, from which the reader counts the samples, claims
    // 32000 bytes of data.
    return TWavFixture().data(ToneSamples(50, 1, [](double) { return 8000.0; })).riffSize(36 + 32000).WriteTo(path);
}

// The returned function depends only on the sample index and keeps no state, so samples can be
// asked for in any order and repeat exactly.
TSampleFunction VoiceLike(int sampleRate)
{
    return [sampleRate](qint64 index) {
        const double t = double(index) / sampleRate;
        // Syllables: a raised sine envelope at 2.5 Hz, silent in every fourth.
        const double syllable = std::fmod(t * 2.5, 4.0);
        // The pattern repeats every 1.6 s: three syllables of 0.4 s, then 0.4 s of silence from
        // 1.2 s on. The squared sine peaks at the middle of a syllable, first at 0.2 s, and is
        // zero at both ends, so the sound starts and stops without a jump.
        const double envelope = syllable >= 3.0 ? 0.0 : std::pow(std::sin(std::numbers::pi * syllable), 2);
        // The pitch glides slowly; its phase is the integral of the frequency.
        const double phase = 2 * std::numbers::pi
            * (200 * t - 50 / (2 * std::numbers::pi * 0.3) * std::cos(2 * std::numbers::pi * 0.3 * t));
        // Adds harmonics weighted 1/harmonic. Their sum cannot exceed 1 + 1/2 + 1/3 + 1/4 + 1/5,
        // about 2.28, so the result stays below 13701 and fits in 16 bits. A larger factor or more
        // harmonics must keep within 32767.
        double value = 0;
        for (int harmonic = 1; harmonic <= 5; ++harmonic)
            value += std::sin(harmonic * phase) / harmonic;
        return qint16(std::lrint(6000 * envelope * value));
    };
}
