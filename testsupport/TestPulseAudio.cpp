/*
 * Runs a private PulseAudio server for tests, set up entirely by a script written before it
 * starts. StartServer() picks the script for the configuration, puts in the FIFO's path, launches
 * the server and waits until it answers pactl. KillStreams() finds an application's streams in a
 * pactl listing and ends them through pacmd, which needs the command-line protocol module that
 * each script loads.
 */
#include "testsupport/TestPulseAudio.h"

#include "testsupport/TestProcess.h"

#include <QFile>

namespace {

// Every configuration takes `pacmd`, which ends streams as a user's tools do.
const QByteArray Protocols = "load-module module-native-protocol-unix auth-anonymous=1\n"
                             "load-module module-cli-protocol-unix\n";

// Built from Protocols, which must stay defined above: constants in one file are initialised in
// order. The defaults are set last, once the devices they name exist.
const QByteArray PipeMicrophoneScript = Protocols
    + "load-module module-pipe-source source_name=pipesrc file=%FIFO% format=s16le rate=16000 channels=1\n"
      "load-module module-null-sink sink_name=nullsink rate=16000 channels=1 format=s16le\n"
      "set-default-source pipesrc\n"
      "set-default-sink nullsink\n";

// The sink is loaded before the remap source, whose master is that sink's monitor. What is played
// to nullsink can thus be recorded from loopmic.
const QByteArray LoopbackScript = Protocols
    + "load-module module-null-sink sink_name=nullsink rate=16000 channels=1 format=s16le\n"
      "load-module module-remap-source source_name=loopmic master=nullsink.monitor\n"
      "set-default-sink nullsink\n"
      "set-default-source loopmic\n";

const QString LogName = QStringLiteral("pulseaudio.log");

} // namespace

TestPulseAudio::TestPulseAudio(Configuration configuration)
    : TestSoundServer(configuration)
{
}

TestPulseAudio::~TestPulseAudio()
{
    // In the base destructor, virtual calls no longer reach this class's overrides such as
    // StopServer().
    Stop();
}

QByteArray TestPulseAudio::Log() const
{
    QFile log(FDir.path() + QLatin1Char('/') + LogName);
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool TestPulseAudio::StartServer(const QDeadlineTimer& deadline)
{
    QByteArray script = FConfiguration == Configuration::PipeMicrophone ? PipeMicrophoneScript
        : FConfiguration == Configuration::Loopback                     ? LoopbackScript
                                                                        : Protocols;
    // Changes nothing in the scripts without the placeholder.
    script.replace("%FIFO%", QFile::encodeName(FifoPath()));
    // PulseAudio makes the pipe source's FIFO itself and refuses one left by a killed server.
    QFile::remove(FifoPath());
    if (!WriteFile(QStringLiteral("server.pa"), script))
        return false;
    // HOME inside the runtime dir keeps the server's state files out of the
    // real home; the server's own session bus takes its name org.PulseAudio1.
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("HOME"), FDir.path());
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // Without daemonizing, the child process is the server itself, so FServer can signal and watch
    // it. -n skips the default script, leaving server.pa alone to decide the modules, and an idle
    // time of -1 keeps the server up while it has no clients.
    return StartProcess(FServer, QStringLiteral("pulseaudio"),
                        {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--system=false"), QStringLiteral("-n"), QStringLiteral("-F"),
                         FDir.path() + QStringLiteral("/server.pa"), QStringLiteral("--log-target=stderr")},
                        environment, LogName)
        && WaitForPactl(FServer, deadline);
}

bool TestPulseAudio::StopServer(int signal, int timeoutMs)
{
    return StopProcess(FServer, signal, timeoutMs);
}

bool TestPulseAudio::KillStreams(Direction direction, const QString& application)
{
    const bool record = direction == Direction::Record;
    QByteArray listing;
    if (!Pactl({QStringLiteral("list"), record ? QStringLiteral("source-outputs") : QStringLiteral("sink-inputs")},
               &listing))
        return false;
    const QStringList streams = ObjectsWith(listing, record ? "Source Output #" : "Sink Input #",
                                            {"application.name = \"" + application.toUtf8() + '"'});
    // Finding no matching stream counts as failure.
    bool killed = !streams.isEmpty();
    // The command stands before "&& killed", so a failure doesn't spare the remaining streams: if
    // the second of three fails, the third is still ended and the result is false.
    for (const QString& stream : streams)
        killed = RunCommand(QStringLiteral("pacmd"),
                            {record ? QStringLiteral("kill-source-output") : QStringLiteral("kill-sink-input"), stream},
                            Environment())
            && killed;
    return killed;
}
