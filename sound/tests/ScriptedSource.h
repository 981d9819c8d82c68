#pragma once

#include "sound/WaveIn.h"

#include <QByteArray>
#include <QtEndian>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A wave-input source played by the test instead of a sound card: the test
// hands the device the bytes a card would have recorded (Deliver), on its
// own thread or from a feeder thread that runs until Stop(), as a real
// source's thread would. Like a real source, Stop() returns only once no
// delivery is under way, whichever thread makes it. Install() makes every
// device opened afterwards use one; Latest is the most recent still alive.
class TScriptedSource final : public TWaveInSource
{
public:
    explicit TScriptedSource(TWaveInDevice& device)
        : FDevice(device)
    {
        Latest = this;
        ++Live;
    }
    ~TScriptedSource() override
    {
        Stop();
        --Live;
        if (Latest == this)
            Latest = nullptr;
    }

    bool Start() override
    {
        ++Starts;
        return StartSucceeds;
    }

    // Bytes that complete on the card while it is being stopped are still
    // delivered (a notification racing the reset); then the feeder ends.
    void Stop() override
    {
        ++Stops;
        if (!DeliverOnStop.isEmpty())
            Deliver(std::exchange(DeliverOnStop, QByteArray()));
        FFeeding = false;
        if (FFeeder.joinable())
            FFeeder.join();
        std::unique_lock lock(FDeliveringLock);
        FNoneDelivering.wait(lock, [this] { return FDelivering == 0; });
    }

    // The card records `bytes`, delivered in chunks of `chunk` bytes.
    void Deliver(const QByteArray& bytes, qsizetype chunk = 4096)
    {
        const TDelivery delivery(*this);
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            FDevice.Write(bytes.constData() + at, std::min(chunk, bytes.size() - at));
    }

    // Delivers next(0), next(1), ... from a thread of its own until Stop().
    void StartFeeding(std::function<QByteArray(int)> next)
    {
        FFeeding = true;
        FFeeder = std::thread([this, next = std::move(next)] {
            for (int i = 0; FFeeding; ++i)
                Deliver(next(i));
        });
    }

    TWaveInDevice& Device() { return FDevice; }

    QByteArray DeliverOnStop;
    int Starts = 0;
    int Stops = 0;

    static void Install()
    {
        SetWaveInSourceFactory([](TWaveInDevice& device, const TWaveFormat&) -> std::unique_ptr<TWaveInSource> {
            if (!DeviceAvailable)
                return nullptr;
            return std::make_unique<TScriptedSource>(device);
        });
    }

    static inline TScriptedSource* Latest = nullptr;
    static inline int Live = 0;
    static inline bool DeviceAvailable = true;
    static inline bool StartSucceeds = true;

private:
    // Counts a delivery for as long as it runs; the count falls, and Stop
    // is woken, under the lock, so nothing touches the source afterwards.
    class TDelivery
    {
    public:
        explicit TDelivery(TScriptedSource& source)
            : FSource(source)
        {
            const std::lock_guard lock(FSource.FDeliveringLock);
            ++FSource.FDelivering;
        }
        ~TDelivery()
        {
            const std::lock_guard lock(FSource.FDeliveringLock);
            if (--FSource.FDelivering == 0)
                FSource.FNoneDelivering.notify_all();
        }
        TDelivery(const TDelivery&) = delete;
        TDelivery& operator=(const TDelivery&) = delete;

    private:
        TScriptedSource& FSource;
    };

    TWaveInDevice& FDevice;
    std::mutex FDeliveringLock;
    std::condition_variable FNoneDelivering;
    int FDelivering = 0;
    std::atomic<bool> FFeeding{false};
    std::thread FFeeder;
};

// Little-endian bytes of 16-bit samples.
inline QByteArray SampleBytes(const std::vector<qint16>& samples)
{
    QByteArray bytes(qsizetype(samples.size() * 2), '\0');
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), bytes.data());
    return bytes;
}
