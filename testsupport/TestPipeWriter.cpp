/*
 * Plays a generated signal into a FIFO at the pace of a real clock, from a thread that Start()
 * launches and Stop() joins. Run() builds one chunk at a time from the sample function, waits
 * until it is due and hands it to WriteAll(), which copes with a full FIFO. The atomics carry the
 * stop request to the thread and its progress and failure back; the descriptor and start time are
 * set before the thread exists and closed or changed only after it is joined.
 */
#include "testsupport/TestPipeWriter.h"

#include <QFile>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr int ChunkMs = 10;                               // ms of sound per write
constexpr auto RetryPause = std::chrono::milliseconds(2); // while the FIFO is full

} // namespace

TestPipeWriter::TestPipeWriter(const QString& fifoPath, TSampleFunction sample, int sampleRate)
    : FFifoPath(fifoPath)
    , FSample(std::move(sample))
    , FSampleRate(sampleRate)
{
}

TestPipeWriter::~TestPipeWriter()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    Stop();
}

bool TestPipeWriter::Start()
{
    // A thread that ended by itself after a failed write stays joinable, so Stop() has to come
    // before a new start.
    if (FThread.joinable())
        return true;
    // Non-blocking, so that a full FIFO or a vanished reader never hangs Stop().
    FFd = ::open(QFile::encodeName(FFifoPath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0)
        return false;
    FStopRequested = false;
    FFailed = false;
    FWritten = 0;
    FStart = std::chrono::steady_clock::now();
    FThread = std::thread([this] { Run(); });
    return true;
}

void TestPipeWriter::Stop()
{
    FStopRequested = true;
    if (FThread.joinable())
        FThread.join();
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

void TestPipeWriter::Run()
{
    // A write without a reader raises SIGPIPE at this thread; blocked here it
    // only makes write() fail with EPIPE and dies with the thread.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    // At 16000 Hz this is 160 samples, 320 bytes. The division drops any remainder, so only rates
    // divisible by 100 keep exact time.
    const qint64 chunkSamples = qint64(FSampleRate) * ChunkMs / 1000;
    std::vector<char> chunk(size_t(chunkSamples) * 2);
    for (qint64 chunkIndex = 0; !FStopRequested; ++chunkIndex) {
        // Due times are counted from the start, so one late chunk doesn't delay those after it.
        // With a lead of 30 ms, chunks 0 to 3 go out at once and chunk 4 at 10 ms.
        std::this_thread::sleep_until(FStart + std::chrono::milliseconds(chunkIndex * ChunkMs - FLeadMs));
        const qint64 first = chunkIndex * chunkSamples;
        for (qint64 i = 0; i < chunkSamples; ++i)
            qToLittleEndian<qint16>(FSample(first + i), chunk.data() + 2 * i);
        if (!WriteAll(chunk.data(), qsizetype(chunk.size()))) {
            FFailed = true;
            return;
        }
        FWritten += chunkSamples;
    }
}

bool TestPipeWriter::WriteAll(const char* data, qsizetype size)
{
    while (size > 0) {
        // Being stopped is no failure: Failed() must stay false then.
        if (FStopRequested)
            return true;
        const ssize_t written = ::write(FFd, data, size_t(size));
        if (written > 0) {
            data += written;
            size -= written;
        } else if (written < 0 && errno == EAGAIN) {
            std::this_thread::sleep_for(RetryPause);
        } else if (!(written < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

TSampleFunction TestPipeWriter::Sine(double frequency, double amplitude, int sampleRate)
{
    return [=](qint64 index) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(index) / sampleRate);
        return qint16(std::lrint(value));
    };
}

TSampleFunction TestPipeWriter::Ramp()
{
    return [](qint64 index) { return qint16(quint16(index & 0xFFFF)); };
}
