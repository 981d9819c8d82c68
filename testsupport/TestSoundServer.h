#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "testsupport/TestSessionBus.h"

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

// A private sound server for one real-path test, in a fresh XDG_RUNTIME_DIR
// of its own (mode 700) with a session bus of its own (TestSessionBus),
// reached by clients through libpulse's protocol at
// "unix:<dir>/pulse/native", every process started and stopped by its PID.
// TestPulseAudio and TestPipeWire set up the same two configurations, so a
// test runs unchanged on both:
//  - PipeMicrophone: a pipe source "pipesrc" (s16le, 16000 Hz, mono) as the
//    default and only input, fed by the test through FifoPath() (see
//    TestPipeWriter), and a null sink "nullsink" as the default output;
//  - Loopback: a null sink "nullsink" as the default output and a remap
//    source "loopmic" of its monitor as the default and only input, so that
//    whatever is played is recorded; a `parec --latency-msec=20` keep-alive
//    records the monitor, without which PulseAudio's null sink runs slowly;
//  - NoDevices: no source and no sink of the test's (PipeWire still has its
//    "auto_null" sink, PulseAudio has nothing at all); AddPipeMicrophone
//    plugs one in.
// Test thread only.
class TestSoundServer
{
public:
    enum class Configuration { PipeMicrophone, Loopback, NoDevices };
    enum class Kind { PulseAudio, PipeWire };
    enum class Direction { Record, Playback };

    virtual ~TestSoundServer() = default;
    TestSoundServer(const TestSoundServer&) = delete;
    TestSoundServer& operator=(const TestSoundServer&) = delete;

    // A server of the given kind.
    static std::unique_ptr<TestSoundServer> Make(Kind kind, Configuration configuration);
    // "PulseAudio" or "PipeWire", for test rows.
    static const char* Name(Kind kind);
    // The kind whose Name this is in lower case ("pulseaudio", "pipewire"),
    // as the benchmarks' --server takes it; none for another name.
    static std::optional<Kind> KindNamed(const QString& name);

    // Starts the server (again, after Stop: at the same address) and waits
    // until `pactl info` answers and the configuration is in place (and,
    // for Loopback, until the keep-alive has recorded bytes). False on
    // failure, with the reason and the server's log in ErrorString().
    bool Start(int timeoutMs = 20000);
    // Sends `signal` to the server process that clients talk to (SIGKILL
    // simulates a crash), waits until it is gone, then ends the rest. True
    // when everything ended in time. Safe to call again.
    bool Stop(int signal = SIGTERM, int timeoutMs = 5000);
    // Stalls the server that clients talk to (SIGSTOP) and lets it go on (SIGCONT).
    bool Pause();
    bool Resume();

    virtual bool IsRunning() const = 0;
    // The process that clients talk to.
    virtual qint64 Pid() const = 0;

    QString RuntimeDir() const { return FDir.path(); }
    // The server's socket, as PULSE_SERVER takes it: "unix:<dir>/pulse/native".
    QString ServerAddress() const;
    // The FIFO of the pipe source (PipeMicrophone only).
    QString FifoPath() const;
    // Name of the default input: "pipesrc" or "loopmic" (NoDevices: the
    // name for the pipe microphone to plug in, "pipesrc").
    QString SourceName() const;
    QString ErrorString() const { return FError; }
    // The server's own log so far (for failure messages).
    virtual QByteArray Log() const = 0;

    // Sets what a client needs to use this server and nothing else:
    // XDG_RUNTIME_DIR, PULSE_SERVER, the server's session bus, and a client
    // configuration without autospawn and with a cookie file inside the
    // runtime dir.
    virtual void AddTo(QProcessEnvironment& environment) const;
    // MakeEnvironment() with AddTo() applied.
    QProcessEnvironment Environment() const;

    // Tries `command` (a configuration change through pactl) again until it
    // succeeds, for up to 5 s: pipewire-pulse refuses some commands for a
    // moment while WirePlumber settles after a change. False when it never
    // succeeded.
    static bool RetriedWhileSettling(const std::function<bool()>& command);
    // Runs `pactl <arguments>` against this server; true on exit code 0.
    bool Pactl(const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 5000) const;
    // Adds a further pipe microphone named `name` (its FIFO beside the first)
    // and returns the FIFO's path; empty on failure.
    QString AddPipeMicrophone(const QString& name);
    bool SetDefaultSource(const QString& name);
    bool SetDefaultSink(const QString& name);
    // Loads the null sink "nullsink" (s16le, 16000 Hz, mono), and AddNullSink
    // makes it the default output too, returning once it takes a new stream.
    bool LoadNullSink();
    bool AddNullSink();
    // Unloads every module named `module` ("module-pipe-source"): its
    // devices go as when they are unplugged.
    bool UnloadModule(const QString& module);
    // Unplugs the one source named `name`, leaving the other devices of its
    // module's kind: the module that made it is unloaded by its index.
    bool UnplugSource(const QString& name);
    // Ends every stream of the given direction of the client that calls
    // itself `application`, as the server's own tools do (`pacmd
    // kill-source-output` / `kill-sink-input`, `pw-cli destroy` of the
    // stream's node). True when at least one stream was there and all of
    // them were ended.
    virtual bool KillStreams(Direction direction, const QString& application) = 0;
    // How many streams record from `source` (default: SourceName()) now
    // (0 when pactl fails).
    int RecordingStreams(const QString& source = QString()) const;
    // Polls until at least `count` streams record from `source`.
    bool WaitForRecordingStreams(int count, int timeoutMs, const QString& source = QString());

protected:
    explicit TestSoundServer(Configuration configuration);

    // Starts the server processes and waits until `pactl info` answers.
    virtual bool StartServer(const QDeadlineTimer& deadline) = 0;
    // Loads the configuration's modules, for servers that take them afterwards.
    virtual bool Configure() { return true; }
    // Waits until the default output takes a new stream, for servers that
    // list a sink before they can link a stream to it; false at the time-out.
    virtual bool WaitUntilOutputTakesStreams() { return true; }
    // Ends the server processes, the one clients talk to with `signal`.
    virtual bool StopServer(int signal, int timeoutMs) = 0;

    // The numbers of the objects in a tool's listing (`pactl list ...`,
    // `pw-cli ls ...`) that carry every one of `properties` ("key = \"value\""
    // lines). An object starts at a line that begins with `header`, its
    // number right after it.
    static QStringList ObjectsWith(const QByteArray& listing, const QByteArray& header,
                                   const QList<QByteArray>& properties);

    bool Fail(const QString& reason);
    bool WriteFile(const QString& name, const QByteArray& contents) const;
    // Polls `pactl info` until it answers; false when `server` ends or time is up.
    bool WaitForPactl(const QProcess& server, const QDeadlineTimer& deadline);
    // Starts `program` as a server process with its output in `<dir>/<logName>`.
    bool StartProcess(QProcess& process, const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& logName);

    Configuration FConfiguration;
    QTemporaryDir FDir;

private:
    bool StartKeepAlive(int timeoutMs);

    TestSessionBus FBus;
    QProcess FKeepAlive;
    QString FError;
};

// An environment with no sound server at all: a fresh, empty runtime dir
// and PULSE_SERVER pointing at a socket that does not exist, no autospawn.
class TestNoSoundServer
{
public:
    TestNoSoundServer() = default;
    void AddTo(QProcessEnvironment& environment) const;
    QProcessEnvironment Environment() const;

private:
    QTemporaryDir FDir;
};
