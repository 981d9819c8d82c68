#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

// A private PulseAudio server for one real-path test, in a fresh
// XDG_RUNTIME_DIR of its own (mode 700), started and stopped by its PID.
// Two set-ups:
//  - PipeMicrophone: a pipe source "pipesrc" (s16le, 16000 Hz, mono) as the
//    default and only input, fed by the test through FifoPath() (see
//    TestPipeWriter), and a null sink "nullsink" as the default output;
//  - Loopback: a null sink "nullsink" as the default output and a remap
//    source "loopmic" of its monitor as the default and only input, so that
//    whatever is played is recorded; a `parec --latency-msec=20` keep-alive
//    records the monitor, without which the null sink runs slowly.
// A client process reaches the server through AddTo()/Environment().
// Test thread only.
class TestPulseAudio
{
public:
    enum class Configuration { PipeMicrophone, Loopback };

    explicit TestPulseAudio(Configuration configuration = Configuration::PipeMicrophone);
    ~TestPulseAudio();
    TestPulseAudio(const TestPulseAudio&) = delete;
    TestPulseAudio& operator=(const TestPulseAudio&) = delete;

    // Starts the server and waits until `pactl info` answers (and, for
    // Loopback, until the keep-alive has recorded bytes). False on failure,
    // with the reason and the server's log in ErrorString().
    bool Start(int timeoutMs = 10000);
    // Sends `signal` to the server by its PID (SIGKILL simulates a crash)
    // and waits until it is gone; the keep-alive is stopped first. True when
    // everything ended in time. Safe to call again.
    bool Stop(int signal = SIGTERM, int timeoutMs = 5000);

    bool IsRunning() const { return FServer.state() != QProcess::NotRunning; }
    qint64 Pid() const { return FServer.processId(); }

    QString RuntimeDir() const { return FDir.path(); }
    // The server's socket, as PULSE_SERVER takes it: "unix:<dir>/pulse/native".
    QString ServerAddress() const;
    // The FIFO of the pipe source (PipeMicrophone only).
    QString FifoPath() const;
    // Name of the default input: "pipesrc" or "loopmic".
    QString SourceName() const;
    QString ErrorString() const { return FError; }
    // The server's own log so far (for failure messages).
    QByteArray Log() const;

    // Sets what a client needs to use this server and nothing else:
    // XDG_RUNTIME_DIR, PULSE_SERVER, and a client configuration without
    // autospawn and with a cookie file inside the runtime dir.
    void AddTo(QProcessEnvironment& environment) const;
    // MakeEnvironment() with AddTo() applied.
    QProcessEnvironment Environment() const;

    // Runs `pactl <arguments>` against this server; true on exit code 0.
    bool Pactl(const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 5000) const;
    // How many streams record from the default input now (0 when pactl fails).
    int RecordingStreams() const;
    // Polls until at least `count` streams record from the default input.
    bool WaitForRecordingStreams(int count, int timeoutMs);

private:
    bool Fail(const QString& reason);
    bool WriteFile(const QString& name, const QByteArray& contents);
    bool StartKeepAlive(int timeoutMs);

    Configuration FConfiguration;
    QTemporaryDir FDir;
    QProcess FServer;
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
