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
// call on it is made there.
class TQtAudioInput final : public TWaveInSource
{
public:
    TQtAudioInput(TWaveInDevice& device, const QAudioDevice& input, const QAudioFormat& format)
    {
        FThread.setObjectName(QStringLiteral("capture"));
        FThread.start();
        FContext.moveToThread(&FThread);
        RunOnThread([&] {
            FSource = new QAudioSource(input, format);
            FSink = new TCaptureSink(device);
            FSink->open(QIODevice::WriteOnly);
            // A dying sound server ends in StoppedState with an error.
            QObject::connect(FSource, &QAudioSource::stateChanged, &FContext, [this, &device](QAudio::State state) {
                if (state == QAudio::StoppedState && FSource->error() != QAudio::NoError)
                    device.Fail();
            });
        });
    }

    ~TQtAudioInput() override
    {
        // FContext comes back to this thread, which destroys it after the capture thread.
        QThread* const owner = QThread::currentThread();
        RunOnThread([this, owner] {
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
        RunOnThread([&] {
            FSource->start(FSink);
            EndBeforeQtAudioTeardownAtExit(TQtAudioUse::Capture); // Qt's stream engine exists from here on
            // Without a sound server start() fails silently: no signal, only error().
            started = FSource->error() == QAudio::NoError && FSource->state() != QAudio::StoppedState;
        });
        return started;
    }

    void Stop() override
    {
        RunOnThread([this] { FSource->stop(); });
    }

private:
    template <typename Function> void RunOnThread(Function function)
    {
        if (QThread::currentThread() == &FThread)
            function();
        else
            QMetaObject::invokeMethod(&FContext, function, Qt::BlockingQueuedConnection);
    }

    QThread FThread;
    QObject FContext;                // lives on FThread; the target of the calls there
    QAudioSource* FSource = nullptr; // owned, created and deleted on FThread
    TCaptureSink* FSink = nullptr;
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
