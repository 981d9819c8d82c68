/*
 * Takes a private PulseAudio or PipeWire server through its life and gives tests its address,
 * client environment and pactl controls. The steps common to both kinds are here; launching,
 * configuring and stopping the server itself go through virtual methods of the class that Make()
 * picks. Start() brings up the bus, the server, its modules and, for Loopback, a recorder, and
 * Stop() ends them. The device helpers run pactl in the environment that AddTo() builds, so they
 * reach this server and not the user's. A step that fails in Start() ends in Fail(), which stores
 * the reason with the log and stops the rest.
 */
#include "testsupport/TestSoundServer.h"

#include "testsupport/TestPipeWire.h"
#include "testsupport/TestProcess.h"
#include "testsupport/TestPulseAudio.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cctype>

namespace {

constexpr int PollIntervalMs = 20;    // ms between readiness checks
constexpr int PactlTimeoutMs = 2000;  // ms for one `pactl info` while waiting
constexpr int SettleTimeoutMs = 5000; // ms for a refused command to be taken
constexpr int SettleRetryMs = 200;    // ms between tries of a refused command

// Clients must never start a server of their own behind the test's back.
const QByteArray ClientConfiguration = "autospawn = no\n";

QString ClientConfigurationPath(const QString& dir)
{
    return dir + QStringLiteral("/client.conf");
}

void WriteClientConfiguration(const QString& dir)
{
    QFile file(ClientConfigurationPath(dir));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ClientConfiguration);
}

// PULSE_SINK and PULSE_SOURCE are removed because libpulse prefers them to the server's default
// devices, so a value inherited from the user's shell would name a device this server may not
// have. The cookie path keeps the user's own cookie file out of it.
void AddClientVariables(QProcessEnvironment& environment, const QString& dir, const QString& server)
{
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    environment.insert(QStringLiteral("PULSE_SERVER"), server);
    environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), ClientConfigurationPath(dir));
    environment.insert(QStringLiteral("PULSE_COOKIE"), dir + QStringLiteral("/cookie"));
    environment.remove(QStringLiteral("PULSE_SINK"));
    environment.remove(QStringLiteral("PULSE_SOURCE"));
}

} // namespace

// FDir is declared before FBus, so its path exists when FBus is built from it, and the folder is
// removed only after the bus member is destroyed. Keep that order of declaration. Stop() calls
// pure virtual methods, so it has to run while the derived object still exists.
TestSoundServer::TestSoundServer(Configuration configuration)
    : FConfiguration(configuration)
    , FBus(FDir.path())
{
    WriteClientConfiguration(FDir.path());
}

std::unique_ptr<TestSoundServer> TestSoundServer::Make(Kind kind, Configuration configuration)
{
    if (kind == Kind::PipeWire)
        return std::make_unique<TestPipeWire>(configuration);
    return std::make_unique<TestPulseAudio>(configuration);
}

const char* TestSoundServer::Name(Kind kind)
{
    return kind == Kind::PipeWire ? "PipeWire" : "PulseAudio";
}

std::optional<TestSoundServer::Kind> TestSoundServer::KindNamed(const QString& name)
{
    for (const Kind kind : {Kind::PulseAudio, Kind::PipeWire})
        if (name == QString::fromLatin1(Name(kind)).toLower())
            return kind;
    return std::nullopt;
}

QString TestSoundServer::ServerAddress() const
{
    return QStringLiteral("unix:") + FDir.path() + QStringLiteral("/pulse/native");
}

QString TestSoundServer::FifoPath() const
{
    return FDir.path() + QStringLiteral("/pipesrc.fifo");
}

QString TestSoundServer::SourceName() const
{
    return FConfiguration == Configuration::Loopback ? QStringLiteral("loopmic") : QStringLiteral("pipesrc");
}

void TestSoundServer::AddTo(QProcessEnvironment& environment) const
{
    AddClientVariables(environment, FDir.path(), ServerAddress());
    FBus.AddTo(environment);
}

QProcessEnvironment TestSoundServer::Environment() const
{
    QProcessEnvironment environment = MakeEnvironment();
    AddTo(environment);
    return environment;
}

// The command runs at least once, and the deadline is looked at only after a failed try. A slow
// last try can therefore run past SettleTimeoutMs. The command must be harmless to repeat.
bool TestSoundServer::RetriedWhileSettling(const std::function<bool()>& command)
{
    const QDeadlineTimer deadline(SettleTimeoutMs);
    while (!command()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(SettleRetryMs);
    }
    return true;
}

bool TestSoundServer::Pactl(const QStringList& arguments, QByteArray* output, int timeoutMs) const
{
    return RunCommand(QStringLiteral("pactl"), arguments, Environment(), timeoutMs, output);
}

// The name serves as both source name and file name: "mic2" gives "<dir>/mic2.fifo", and "pipesrc"
// gives the same path as FifoPath(). It goes unquoted into the module's arguments, so it must hold
// no space or slash.
QString TestSoundServer::AddPipeMicrophone(const QString& name)
{
    const QString fifo = FDir.path() + QLatin1Char('/') + name + QStringLiteral(".fifo");
    const bool loaded = Pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                               QStringLiteral("source_name=") + name, QStringLiteral("file=") + fifo,
                               QStringLiteral("format=s16le"), QStringLiteral("rate=16000"),
                               QStringLiteral("channels=1")});
    return loaded ? fifo : QString();
}

bool TestSoundServer::SetDefaultSource(const QString& name)
{
    return Pactl({QStringLiteral("set-default-source"), name});
}

bool TestSoundServer::SetDefaultSink(const QString& name)
{
    return Pactl({QStringLiteral("set-default-sink"), name});
}

bool TestSoundServer::LoadNullSink()
{
    return Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=nullsink"), QStringLiteral("rate=16000"), QStringLiteral("channels=1"),
                  QStringLiteral("format=s16le")});
}

// The order matters: the sink has to exist before it can become the default, and the wait concerns
// the default output. A failure in a later step leaves the sink loaded.
bool TestSoundServer::AddNullSink()
{
    return LoadNullSink() && SetDefaultSink(QStringLiteral("nullsink")) && WaitUntilOutputTakesStreams();
}

bool TestSoundServer::UnloadModule(const QString& module)
{
    return Pactl({QStringLiteral("unload-module"), module});
}

bool TestSoundServer::UnplugSource(const QString& name)
{
    // "index<TAB>module<TAB>arguments<TAB>..." per module.
    QByteArray modules;
    if (!Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &modules))
        return false;
    // The whole argument is compared, so "pipesrc" does not match "source_name=pipesrc2". For the
    // row "23<TAB>module-pipe-source<TAB>source_name=mic2 file=..." and the name "mic2", module 23
    // is unloaded. The size check skips the empty piece after the last newline.
    const QByteArray argument = "source_name=" + name.toUtf8();
    for (const QByteArray& line : modules.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 3 && fields[2].split(' ').contains(argument))
            return UnloadModule(QString::fromLatin1(fields[0]));
    }
    return false;
}

// Streams name their source by index, so the source's name is first turned into its index. With
// the source row "1<TAB>pipesrc" and stream rows "7<TAB>1" and "8<TAB>2", the result for "pipesrc"
// is 1. An unknown source also gives 0, so 0 does not show that the source exists.
int TestSoundServer::RecordingStreams(const QString& source) const
{
    const QByteArray wanted = (source.isEmpty() ? SourceName() : source).toLatin1();
    // "index<TAB>name<TAB>..." for sources, "index<TAB>source index<TAB>..." for streams.
    QByteArray sources;
    QByteArray streams;
    if (!Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &sources)
        || !Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}, &streams))
        return 0;
    QByteArray sourceIndex;
    for (const QByteArray& line : sources.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1 && fields.at(1) == wanted)
            sourceIndex = fields.at(0);
    }
    int count = 0;
    for (const QByteArray& line : streams.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1 && !sourceIndex.isEmpty() && fields.at(1) == sourceIndex)
            ++count;
    }
    return count;
}

// A failing pactl counts as 0 streams and is simply polled again. The count is a lower bound, so
// this cannot wait for streams to end: a count of 0 succeeds at once.
bool TestSoundServer::WaitForRecordingStreams(int count, int timeoutMs, const QString& source)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (RecordingStreams(source) < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(PollIntervalMs);
    }
    return true;
}

// Scans the listing once, counting the wanted lines seen since the last header. With the header
// "id ", the line "id 42, type ..." opens object 42, as the digits stop at the comma. Lines are
// trimmed, so indentation does not matter, but the rest must match exactly. Since matches are only
// counted, each wanted line must occur at most once per object.
QStringList TestSoundServer::ObjectsWith(const QByteArray& listing, const QByteArray& header,
                                         const QList<QByteArray>& properties)
{
    QStringList objects;
    QByteArray number;
    qsizetype found = 0;
    // Judges the object just passed. Before the first header the number is empty, so nothing is
    // added.
    const auto close = [&] {
        if (!number.isEmpty() && found == properties.size())
            objects << QString::fromLatin1(number);
    };
    for (const QByteArray& line : listing.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith(header)) {
            close();
            number.clear();
            found = 0;
            for (qsizetype i = header.size(); i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
                number += text[i];
        } else if (properties.contains(text)) {
            ++found;
        }
    }
    // The last object has no header after it to close it.
    close();
    return objects;
}

// Returns false so that a caller can report and leave in one statement. The message is built
// before Stop(), so the log in it is the one from the moment of failure.
bool TestSoundServer::Fail(const QString& reason)
{
    FError = reason + QStringLiteral("\n--- server log ---\n") + QString::fromLocal8Bit(Log());
    Stop(SIGKILL);
    return false;
}

bool TestSoundServer::WriteFile(const QString& name, const QByteArray& contents) const
{
    QFile file(FDir.path() + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

bool TestSoundServer::WaitForPactl(const QProcess& server, const QDeadlineTimer& deadline)
{
    while (!RunCommand(QStringLiteral("pactl"), {QStringLiteral("info")}, Environment(), PactlTimeoutMs)) {
        // QProcess may still report a server as running after it has exited, because this loop
        // sleeps without processing events. The kernel's state 'Z' (zombie) reveals the exit, so
        // the wait does not last until the deadline.
        if (server.state() == QProcess::NotRunning || ProcessState(server.processId()) == 'Z' || deadline.hasExpired())
            return false;
        QThread::msleep(PollIntervalMs);
    }
    return true;
}

bool TestSoundServer::StartProcess(QProcess& process, const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment, const QString& logName)
{
    return StartLoggedProcess(process, program, arguments, environment, FDir.filePath(logName));
}

// Each step needs the one before: modules can be loaded only once the server answers, and the
// keep-alive records nullsink.monitor, which exists only after the configuration. A server that
// already runs is left as it is and not configured again.
bool TestSoundServer::Start(int timeoutMs)
{
    if (IsRunning())
        return true;
    if (!FDir.isValid())
        return Fail(QStringLiteral("no temporary directory"));
    const QDeadlineTimer deadline(timeoutMs);
    if (!FBus.Start(deadline))
        return Fail(QStringLiteral("the server's session bus did not start"));
    if (!StartServer(deadline))
        return Fail(QStringLiteral("the server did not start or answer `pactl info` in time"));
    if (!Configure())
        return Fail(QStringLiteral("the server refused its configuration"));
    // The keep-alive gets what is left of the time: if the earlier steps took 3000 of 20000 ms, it
    // is passed 17000.
    if (FConfiguration == Configuration::Loopback && !StartKeepAlive(int(deadline.remainingTime())))
        return Fail(QStringLiteral("the parec keep-alive recorded nothing"));
    FError.clear();
    return true;
}

bool TestSoundServer::StartKeepAlive(int timeoutMs)
{
    const QString output = FDir.path() + QStringLiteral("/keepalive.raw");
    FKeepAlive.setProcessEnvironment(Environment());
    FKeepAlive.setStandardInputFile(QProcess::nullDevice());
    FKeepAlive.setStandardOutputFile(output);
    FKeepAlive.setStandardErrorFile(FDir.path() + QStringLiteral("/keepalive.log"));
    FKeepAlive.start(QStringLiteral("parec"),
                     {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), QStringLiteral("nullsink.monitor"),
                      QStringLiteral("--raw")});
    if (!FKeepAlive.waitForStarted(timeoutMs))
        return false;
    // The time-out starts afresh here, so launching and waiting for bytes can each take up to
    // timeoutMs. QProcess truncates the output file at the start, so bytes from an earlier run do
    // not count, and a new QFileInfo on each pass avoids a cached size.
    const QDeadlineTimer deadline(timeoutMs);
    while (QFileInfo(output).size() == 0) {
        if (deadline.hasExpired() || FKeepAlive.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(PollIntervalMs);
    }
    return true;
}

bool TestSoundServer::Stop(int signal, int timeoutMs)
{
    // A stalled server cannot end: let it go on first.
    if (IsRunning())
        ::kill(pid_t(Pid()), SIGCONT);
    // The recorder goes before the server it is connected to, and the bus last, as the server uses
    // it. The results are kept in variables because chaining the calls with && would skip the
    // later ones after a failure. Each call receives the full timeoutMs.
    const bool keepAliveEnded = StopProcess(FKeepAlive, SIGTERM, timeoutMs);
    const bool serverEnded = StopServer(signal, timeoutMs);
    const bool busEnded = FBus.Stop(timeoutMs);
    return keepAliveEnded && serverEnded && busEnded;
}

// A stopped process keeps its sockets open, so clients see silence and not a disconnection. The
// IsRunning() check matters because kill() with a PID of 0 would signal the test's own process
// group.
bool TestSoundServer::Pause()
{
    return IsRunning() && ::kill(pid_t(Pid()), SIGSTOP) == 0;
}

bool TestSoundServer::Resume()
{
    return IsRunning() && ::kill(pid_t(Pid()), SIGCONT) == 0;
}

// The configuration is written here, on each call, since this class has no constructor that does
// it. Nothing here creates the "no-server" socket, and autospawn is off, so clients find no
// server. The session bus address is left as the caller had it.
void TestNoSoundServer::AddTo(QProcessEnvironment& environment) const
{
    WriteClientConfiguration(FDir.path());
    AddClientVariables(environment, FDir.path(), QStringLiteral("unix:") + FDir.path() + QStringLiteral("/no-server"));
}

QProcessEnvironment TestNoSoundServer::Environment() const
{
    QProcessEnvironment environment = MakeEnvironment();
    AddTo(environment);
    return environment;
}
