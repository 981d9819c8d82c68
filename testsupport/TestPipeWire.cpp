#include "testsupport/TestPipeWire.h"

#include "testsupport/TestProcess.h"
#include "testsupport/WavFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int PollIntervalMs = 20; // ms between readiness checks
const QString LogName = QStringLiteral("pipewire.log");

} // namespace

TestPipeWire::TestPipeWire(Configuration configuration)
    : TestSoundServer(configuration)
{
    // These are the folders that ServerEnvironment names in the XDG variables.
    for (const char* folder : {"config", "state", "data", "cache"})
        QDir(FDir.path()).mkdir(QString::fromLatin1(folder));
}

// Stops the server while this object is still whole: in the base class's destructor, virtual calls
// no longer reach the overrides here.
TestPipeWire::~TestPipeWire()
{
    Stop();
}

// All four processes are started with the same log name, so their output is read together. The
// result is empty also when the file cannot be opened.
QByteArray TestPipeWire::Log() const
{
    QFile log(FDir.path() + QLatin1Char('/') + LogName);
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Redirects home and the XDG folders to keep the user's PipeWire and WirePlumber settings out of
// the test.
QProcessEnvironment TestPipeWire::ServerEnvironment() const
{
    QProcessEnvironment environment = Environment();
    const QString dir = FDir.path();
    environment.insert(QStringLiteral("HOME"), dir);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir + QStringLiteral("/cache"));
    // This variable tells PulseAudio clients which server to use; the server processes go without
    // it.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    return environment;
}

bool TestPipeWire::StartServer(const QDeadlineTimer& deadline)
{
    const QProcessEnvironment environment = ServerEnvironment();
    const QString socket = FDir.path() + QStringLiteral("/pipewire-0");
    // A server killed before it could clean up leaves its socket behind;
    // waiting for it to appear must see the new server's.
    QFile::remove(socket);
    if (!StartProcess(FPipeWire, QStringLiteral("pipewire"), {}, environment, LogName))
        return false;
    while (!QFileInfo::exists(socket)) {
        if (deadline.hasExpired() || FPipeWire.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(PollIntervalMs);
    }
    return StartProcess(FSessionManager, QStringLiteral("wireplumber"), {}, environment, LogName)
        && StartProcess(FPulse, QStringLiteral("pipewire-pulse"), {}, environment, LogName)
        && WaitForPactl(FPulse, deadline);
}

// pipewire-pulse answers `pactl info` before WirePlumber has settled, and
// now and then refuses a command then: each is tried again for a while.
bool TestPipeWire::Configure()
{
    const auto retried = &TestSoundServer::RetriedWhileSettling;
    if (FConfiguration == Configuration::NoDevices)
        return true;
    const bool pipe = FConfiguration != Configuration::PipeMicrophone
        || retried([this] { return AddPipeMicrophone(QStringLiteral("pipesrc")) == FifoPath(); });
    const bool sink = pipe && retried([this] { return LoadNullSink(); });
    const bool loop = sink && (FConfiguration != Configuration::Loopback || retried([this] {
                                   return Pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                                 QStringLiteral("source_name=loopmic"),
                                                 QStringLiteral("master=nullsink.monitor")});
                               }));
    return loop && retried([this] { return SetDefaultSource(SourceName()); })
        && retried([this] { return SetDefaultSink(QStringLiteral("nullsink")); }) && WaitUntilOutputTakesStreams();
}

// pipewire-pulse lists a new sink, and takes it as the default, a moment
// before WirePlumber can link a stream to it; a stream made in between is
// failed at once ("Input/output error"), as the player's Play right after
// the sink appears was. A short silence played to its end shows the sink
// takes streams.
bool TestPipeWire::WaitUntilOutputTakesStreams()
{
    const QString silence = FDir.path() + QStringLiteral("/silence.wav");
    if (!TWavFixture().data(QByteArray(320, '\0')).WriteTo(silence)) // 10 ms
        return false;
    return RetriedWhileSettling([&] { return RunCommand(QStringLiteral("paplay"), {silence}, Environment()); });
}

bool TestPipeWire::StopServer(int signal, int timeoutMs)
{
    const bool pulseEnded = StopProcess(FPulse, signal, timeoutMs);
    const bool sessionManagerEnded = StopProcess(FSessionManager, SIGTERM, timeoutMs);
    const bool pipeWireEnded = StopProcess(FPipeWire, SIGTERM, timeoutMs);
    return pulseEnded && sessionManagerEnded && pipeWireEnded;
}

// Finds the application's stream nodes in the pw-cli listing and destroys them by id. Returns
// false if the listing fails, no node matches or any removal fails.
bool TestPipeWire::KillStreams(Direction direction, const QString& application)
{
    QByteArray listing;
    if (!RunCommand(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")}, Environment(), 5000,
                    &listing))
        return false;
    const QByteArray mediaClass = direction == Direction::Record ? "Stream/Input/Audio" : "Stream/Output/Audio";
    // Both properties must match, so the application's streams in the other direction survive. The
    // closing quote keeps a name from matching a longer one that starts the same.
    const QStringList nodes = ObjectsWith(listing, "id ",
                                          {"application.name = \"" + application.toUtf8() + '"',
                                           "media.class = \"" + mediaClass + '"'});
    bool killed = !nodes.isEmpty();
    // The command stands before "&& killed", so the remaining nodes are still destroyed after one
    // failure.
    for (const QString& node : nodes)
        killed = RunCommand(QStringLiteral("pw-cli"), {QStringLiteral("destroy"), node}, Environment()) && killed;
    return killed;
}
