#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// The sample at a given position (0, 1, 2, ...) of a test signal.
using TSampleFunction = std::function<qint16(qint64 index)>;

// Feeds a PulseAudio pipe source in real time: a thread of its own writes
// the signal as s16le mono into the FIFO in 10 ms chunks, each at its due
// time counted from Start(), so the source sees a live microphone (the pipe
// source itself is not clocked). Sample 0 is the first one written. The
// writer stops by itself when the FIFO loses its reader (the server died).
// A lead (SetLeadMs) writes every chunk that much before its due time, so
// the FIFO always holds that much: PipeWire's pipe source reads it on its
// own graph's clock and hands over silence where a cycle finds it short;
// with nothing in hand, the writer's and the graph's jitter on a loaded
// machine did that now and then while the writer kept time within 6 ms.
// Start, Stop and the queries: test thread.
class TestPipeWriter
{
public:
    TestPipeWriter(const QString& fifoPath, TSampleFunction sample, int sampleRate = 16000);
    ~TestPipeWriter();
    TestPipeWriter(const TestPipeWriter&) = delete;
    TestPipeWriter& operator=(const TestPipeWriter&) = delete;

    // How long before its due time each chunk is written (ms, 0 by default:
    // as a microphone records it). Set before Start.
    int LeadMs() const { return FLeadMs; }
    void SetLeadMs(int leadMs) { FLeadMs = leadMs; }

    // Opens the FIFO (the server must hold it open) and starts writing.
    // False when the FIFO can't be opened.
    bool Start();
    // Ends the writing thread and closes the FIFO; safe to call again.
    void Stop();

    // Samples written so far.
    qint64 SamplesWritten() const { return FWritten.load(); }
    // When the last Start() began writing: sample n is due n / sampleRate
    // seconds later, and is written then (within the 10 ms of its chunk),
    // less the lead.
    std::chrono::steady_clock::time_point Started() const { return FStart; }
    // True once a write failed (no reader any more, or an error).
    bool Failed() const { return FFailed.load(); }

    // amplitude * sin(2 pi frequency n / sampleRate), rounded to nearest.
    static TSampleFunction Sine(double frequency, double amplitude, int sampleRate = 16000);
    // n as a 16-bit two's complement number: 0, 1, ..., 32767, -32768, ..., -1, 0, ...
    static TSampleFunction Ramp();

private:
    void Run();
    bool WriteAll(const char* data, qsizetype size);

    QString FFifoPath;
    TSampleFunction FSample;
    int FSampleRate;
    int FLeadMs = 0; // ms
    int FFd = -1;
    std::chrono::steady_clock::time_point FStart;
    std::thread FThread;
    std::atomic<bool> FStopRequested{false};
    std::atomic<qint64> FWritten{0};
    std::atomic<bool> FFailed{false};
};
