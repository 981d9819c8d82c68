// The fallback sound back end's capture: Qt Multimedia's QAudioSource on
// the default input, for platforms without libpulse.
#include "sound/WaveIn.h"

#include "sound/qt/QtAudioExit.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

namespace {

// Passes what QAudioSource pushes (small chunks, on the capture thread) on
// to the device.
class TCaptureSink final : public QIODevice
{
public:
    explicit TCaptureSink(TWaveInDevice& device)
        : FDevice(device)
    {
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        FDevice.Write(data, qsizetype(size));
        return size;
    }

private:
    TWaveInDevice& FDevice;
};

// Records the default input with Qt Multimedia. QAudioSource delivers on
// the thread that owns it, so it lives on a capture thread of its own; every
// call on it is made there. A stream that its server ends (the server died)
// is an interruption, not the end: a new stream on the then default input
// is tried every RetryIntervalMs until one records, which it does once Qt's
// engine has reconnected to a server that is back (Qt 6.4's engine tries
// once, 3 s after the loss, and gives up on a server still away then).
class TQtAudioInput final : public TWaveInSource
{
public:
    // ms between attempts at a new stream after the server ended one: each
    // only asks Qt's engine, which itself looks for the server 3 s after
    // losing it, so often is cheap and hears it back soon
    static constexpr int RetryIntervalMs = 100;

    TQtAudioInput(TWaveInDevice& device, const QAudioDevice& input, const QAudioFormat& format)
        : FDevice(device)
        , FFormat(format)
    {
        FThread.setObjectName(QStringLiteral("capture"));
        FThread.start();
        FContext.moveToThread(&FThread);
        RunOnThread([&] {
            FSink = new TCaptureSink(device);
            FSink->open(QIODevice::WriteOnly);
            FRetry = new QTimer;
            FRetry->setInterval(RetryIntervalMs);
            QObject::connect(FRetry, &QTimer::timeout, &FContext, [this] { Retry(); });
            MakeSource(input);
        });
    }

    ~TQtAudioInput() override
    {
        // FContext comes back to this thread, which destroys it after the capture thread.
        QThread* const owner = QThread::currentThread();
        RunOnThread([this, owner] {
            delete FRetry;
            delete FSource;
            delete FSink;
            FContext.moveToThread(owner);
        });
        FThread.quit();
        FThread.wait();
    }

    bool Start() override
    {
        bool started = false;
        RunOnThread([&] { started = StartSource(); });
        return started;
    }

    void Stop() override
    {
        RunOnThread([this] {
            FRetry->stop();
            FSource->stop();
        });
    }

private:
    template <typename Function> void RunOnThread(Function function)
    {
        if (QThread::currentThread() == &FThread)
            function();
        else
            QMetaObject::invokeMethod(&FContext, function, Qt::BlockingQueuedConnection);
    }

    // Capture thread: a new stream on `input`, not started.
    void MakeSource(const QAudioDevice& input)
    {
        delete FSource;
        FSource = new QAudioSource(input, FFormat);
        // A dying sound server ends in StoppedState with an error.
        QObject::connect(FSource, &QAudioSource::stateChanged, &FContext, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && FSource->error() != QAudio::NoError && !FRetry->isActive()) {
                FDevice.Interrupted();
                FRetry->start();
            }
        });
    }

    // Capture thread: true when the stream records.
    bool StartSource()
    {
        FSource->start(FSink);
        EndBeforeQtAudioTeardownAtExit(TQtAudioUse::Capture); // Qt's stream engine exists from here on
        // Without a sound server start() fails silently: no signal, only error().
        return FSource->error() == QAudio::NoError && FSource->state() != QAudio::StoppedState;
    }

    // Capture thread, after the server ended the stream: a new one on what
    // is the default input now, once Qt's engine knows one again.
    void Retry()
    {
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        if (input.isNull())
            return;
        MakeSource(input);
        if (StartSource())
            FRetry->stop();
    }

    TWaveInDevice& FDevice;
    QAudioFormat FFormat;
    QThread FThread;
    QObject FContext;                // lives on FThread; the target of the calls there
    QAudioSource* FSource = nullptr; // owned, created and deleted on FThread
    TCaptureSink* FSink = nullptr;
    QTimer* FRetry = nullptr; // owned, on FThread: runs while the server has ended the stream
};

} // namespace

std::unique_ptr<TWaveInSource> MakeSystemWaveInSource(TWaveInDevice& device, const TWaveFormat& format)
{
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    EndBeforeQtAudioTeardownAtExit(TQtAudioUse::DeviceLookup); // Qt's device engine exists from here on
    if (input.isNull())
        return nullptr;
    QAudioFormat qtFormat;
    qtFormat.setSampleRate(int(format.SamplesPerSec));
    qtFormat.setChannelCount(format.Channels);
    qtFormat.setSampleFormat(format.BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return std::make_unique<TQtAudioInput>(device, input, qtFormat);
}
