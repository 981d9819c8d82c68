/*
 * Fills in TestSoundServer's hooks with a single daemon process, whose QProcess answers for its
 * state and PID; the devices come from the startup script, so Configure is not overridden.
 */
#pragma once

#include "testsupport/TestSoundServer.h"

// A private PulseAudio (see TestSoundServer), configured by a startup script.
class TestPulseAudio final : public TestSoundServer
{
public:
    explicit TestPulseAudio(Configuration configuration = Configuration::PipeMicrophone);
    ~TestPulseAudio() override;
    TestPulseAudio(const TestPulseAudio&) = delete;
    TestPulseAudio& operator=(const TestPulseAudio&) = delete;

    // A daemon that is still starting counts as running.
    bool IsRunning() const override { return FServer.state() != QProcess::NotRunning; }
    qint64 Pid() const override { return FServer.processId(); }
    QByteArray Log() const override;
    bool KillStreams(Direction direction, const QString& application) override;

private:
    bool StartServer(const QDeadlineTimer& deadline) override;
    bool StopServer(int signal, int timeoutMs) override;

    // The daemon itself, not a launcher, so signals sent to its PID reach the server.
    QProcess FServer;
};
