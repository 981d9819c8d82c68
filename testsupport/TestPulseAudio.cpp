#include "testsupport/TestPulseAudio.h"

#include "testsupport/TestProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int PollIntervalMs = 20;       // ms between readiness checks
constexpr int PactlTimeoutMs = 2000;     // ms for one `pactl info` while waiting

const QByteArray PipeMicrophoneScript =
    "load-module module-native-protocol-unix auth-anonymous=1\n"
    "load-module module-pipe-source source_name=pipesrc file=%FIFO% format=s16le rate=16000 channels=1\n"
    "load-module module-null-sink sink_name=nullsink rate=16000 channels=1 format=s16le\n"
    "set-default-source pipesrc\n"
    "set-default-sink nullsink\n";

const QByteArray LoopbackScript =
    "load-module module-native-protocol-unix auth-anonymous=1\n"
    "load-module module-null-sink sink_name=nullsink rate=16000 channels=1 format=s16le\n"
    "load-module module-remap-source source_name=loopmic master=nullsink.monitor\n"
    "set-default-sink nullsink\n"
    "set-default-source loopmic\n";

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

TestPulseAudio::TestPulseAudio(Configuration configuration)
    : FConfiguration(configuration)
{
    WriteClientConfiguration(FDir.path());
}

TestPulseAudio::~TestPulseAudio()
{
    Stop();
}

QString TestPulseAudio::ServerAddress() const
{
    return QStringLiteral("unix:") + FDir.path() + QStringLiteral("/pulse/native");
}

QString TestPulseAudio::FifoPath() const
{
    return FDir.path() + QStringLiteral("/mic.fifo");
}

QString TestPulseAudio::SourceName() const
{
    return FConfiguration == Configuration::PipeMicrophone ? QStringLiteral("pipesrc")
                                                           : QStringLiteral("loopmic");
}

QByteArray TestPulseAudio::Log() const
{
    QFile log(FDir.path() + QStringLiteral("/pulseaudio.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void TestPulseAudio::AddTo(QProcessEnvironment& environment) const
{
    AddClientVariables(environment, FDir.path(), ServerAddress());
}

QProcessEnvironment TestPulseAudio::Environment() const
{
    QProcessEnvironment environment = MakeEnvironment();
    AddTo(environment);
    return environment;
}

bool TestPulseAudio::Pactl(const QStringList& arguments, QByteArray* output, int timeoutMs) const
{
    return RunCommand(QStringLiteral("pactl"), arguments, Environment(), timeoutMs, output);
}

int TestPulseAudio::RecordingStreams() const
{
    // "index<TAB>name<TAB>..." for sources, "index<TAB>source index<TAB>..." for streams.
    QByteArray sources;
    QByteArray streams;
    if (!Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &sources)
        || !Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}, &streams))
        return 0;
    QByteArray sourceIndex;
    for (const QByteArray& line : sources.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1 && fields.at(1) == SourceName().toLatin1())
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

bool TestPulseAudio::WaitForRecordingStreams(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (RecordingStreams() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(PollIntervalMs);
    }
    return true;
}

bool TestPulseAudio::Fail(const QString& reason)
{
    FError = reason + QStringLiteral("\n--- pulseaudio log ---\n") + QString::fromLocal8Bit(Log());
    Stop(SIGKILL);
    return false;
}

bool TestPulseAudio::WriteFile(const QString& name, const QByteArray& contents)
{
    QFile file(FDir.path() + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

bool TestPulseAudio::Start(int timeoutMs)
{
    if (IsRunning())
        return true;
    if (!FDir.isValid())
        return Fail(QStringLiteral("no temporary directory"));
    QByteArray script = FConfiguration == Configuration::PipeMicrophone ? PipeMicrophoneScript : LoopbackScript;
    script.replace("%FIFO%", QFile::encodeName(FifoPath()));
    if (!WriteFile(QStringLiteral("server.pa"), script))
        return Fail(QStringLiteral("cannot write the server script"));

    // HOME inside the runtime dir keeps the server's state files out of the real home.
    QProcessEnvironment serverEnvironment = MakeEnvironment(
        {{QStringLiteral("XDG_RUNTIME_DIR"), FDir.path()}, {QStringLiteral("HOME"), FDir.path()}},
        {QStringLiteral("PULSE_SERVER"), QStringLiteral("PULSE_SINK"), QStringLiteral("PULSE_SOURCE")});
    FServer.setProcessEnvironment(serverEnvironment);
    FServer.setStandardInputFile(QProcess::nullDevice());
    FServer.setProcessChannelMode(QProcess::MergedChannels);
    FServer.setStandardOutputFile(FDir.path() + QStringLiteral("/pulseaudio.log"));
    FServer.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--system=false"), QStringLiteral("-n"), QStringLiteral("-F"),
                   FDir.path() + QStringLiteral("/server.pa"), QStringLiteral("--log-target=stderr")});
    if (!FServer.waitForStarted(timeoutMs))
        return Fail(QStringLiteral("pulseaudio did not start: ") + FServer.errorString());

    const QDeadlineTimer deadline(timeoutMs);
    while (!RunCommand(QStringLiteral("pactl"), {QStringLiteral("info")}, Environment(), PactlTimeoutMs)) {
        if (!IsRunning() || ProcessState(Pid()) == 'Z')
            return Fail(QStringLiteral("pulseaudio exited during start-up"));
        if (deadline.hasExpired())
            return Fail(QStringLiteral("pulseaudio did not answer `pactl info` in time"));
        QThread::msleep(PollIntervalMs);
    }
    if (FConfiguration == Configuration::Loopback && !StartKeepAlive(int(deadline.remainingTime())))
        return Fail(QStringLiteral("the parec keep-alive recorded nothing"));
    FError.clear();
    return true;
}

bool TestPulseAudio::StartKeepAlive(int timeoutMs)
{
    const QString output = FDir.path() + QStringLiteral("/keepalive.raw");
    FKeepAlive.setProcessEnvironment(Environment());
    FKeepAlive.setStandardInputFile(QProcess::nullDevice());
    FKeepAlive.setStandardOutputFile(output);
    FKeepAlive.setStandardErrorFile(FDir.path() + QStringLiteral("/keepalive.log"));
    FKeepAlive.start(QStringLiteral("parec"),
                     {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                      QStringLiteral("nullsink.monitor"), QStringLiteral("--raw")});
    if (!FKeepAlive.waitForStarted(timeoutMs))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (QFileInfo(output).size() == 0) {
        if (deadline.hasExpired() || FKeepAlive.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(PollIntervalMs);
    }
    return true;
}

bool TestPulseAudio::Stop(int signal, int timeoutMs)
{
    const bool keepAliveEnded = StopProcess(FKeepAlive, SIGTERM, timeoutMs);
    const bool serverEnded = StopProcess(FServer, signal, timeoutMs);
    return keepAliveEnded && serverEnded;
}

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
