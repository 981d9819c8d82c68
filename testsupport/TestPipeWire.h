#pragma once

#include "testsupport/TestSoundServer.h"

// A private PipeWire as current desktops run it (see TestSoundServer):
// pipewire, WirePlumber as the session manager and
// pipewire-pulse serving libpulse's protocol, with configuration, state and
// caches inside the runtime dir. The modules are loaded through pactl once
// pipewire-pulse answers. Stop's signal goes to pipewire-pulse.
class TestPipeWire final : public TestSoundServer
{
public:
    explicit TestPipeWire(Configuration configuration = Configuration::PipeMicrophone);
    ~TestPipeWire() override;
    TestPipeWire(const TestPipeWire&) = delete;
    TestPipeWire& operator=(const TestPipeWire&) = delete;

    bool IsRunning() const override { return FPulse.state() != QProcess::NotRunning; }
    qint64 Pid() const override { return FPulse.processId(); }
    QByteArray Log() const override;
    bool KillStreams(Direction direction, const QString& application) override;

private:
    bool StartServer(const QDeadlineTimer& deadline) override;
    bool Configure() override;
    bool WaitUntilOutputTakesStreams() override;
    bool StopServer(int signal, int timeoutMs) override;
    QProcessEnvironment ServerEnvironment() const;

    QProcess FPipeWire;
    QProcess FSessionManager;
    QProcess FPulse;
};
