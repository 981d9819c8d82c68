#pragma once

#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <optional>
#include <string>

// A connection to the sound server through libpulse, served by PulseAudio
// and by PipeWire's pipewire-pulse alike, on a main-loop thread of its own.
// Connecting happens on that thread with a time limit, so no caller ever
// waits for a server that is slow, stopped or gone. A lost connection is
// reported to the client and, when asked for, retried until the server is
// back: often while it may only be restarting, seldom once it stays away.
// Connect and Disconnect: any thread but the main-loop thread; the client's
// calls come on the main-loop thread with the loop's lock held.
class TPulseConnection
{
public:
    // Why a connection went or an attempt failed.
    enum class TLoss {
        Disconnected, // Disconnect was called
        NoServer,     // nothing listens at the server's address
        NoAnswer,     // the server did not become ready within ConnectTimeoutMs
        Refused,      // the server or libpulse refused the connection: ErrorText() says why
        ServerGone,   // a ready connection failed: the server ended or dropped it
        Dropped,      // the client asked for it with Drop
    };

    class TClient
    {
    public:
        virtual ~TClient() = default;
        // The context is ready: make the streams.
        virtual void Connected(pa_context* context) = 0;
        // The context is about to go, or an attempt to connect failed: drop
        // every stream of it. `loss` says why.
        virtual void Lost(TLoss loss) = 0;
    };

    // Holds the main loop's lock: no client call runs meanwhile.
    class TLock
    {
    public:
        explicit TLock(TPulseConnection& connection);
        ~TLock();
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        pa_threaded_mainloop* FLoop;
    };

    enum class TRetry { UntilDisconnected, Never };

    TPulseConnection(const char* clientName, TClient& client, TRetry retry);
    // Disconnects and ends the main-loop thread.
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    // Starts connecting on the main-loop thread unless connected or
    // connecting; returns at once.
    void Connect();
    // Drops the connection (the client hears Lost) and stops retrying.
    void Disconnect();
    // Main-loop thread: drops the connection as lost (a stream failed), so
    // that a new one is tried as after a server's death. The drop happens
    // on the loop's next turn, never inside the libpulse callback that asks
    // for it, so that no teardown runs while libpulse is in the middle of
    // dispatching.
    void Drop();
    // Main-loop thread: libpulse's text for why the last attempt was refused.
    const char* ErrorText() const;

    static constexpr int ConnectTimeoutMs = 5000; // ms for one attempt to become ready
    // A restarting server is back within a second or two and is found at
    // once; one that stays away, or never came, is looked for less often,
    // so that a machine without sound does not pay for a client each time.
    static constexpr int RetryIntervalMs = 500;      // ms between attempts while the server may be restarting
    static constexpr int RestartSpanMs = 5000;       // ms of absence that count as a restart
    static constexpr int AwayRetryIntervalMs = 2000; // ms between attempts after that

private:
    static void OnState(pa_context* context, void* self);
    static void OnTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval* time, void* self);

    void Attempt();
    void DropFor(TLoss loss);
    void DropNow(TLoss loss);
    void Release(TLoss loss);
    // The loss an attempt's failure of libpulse's error `error` stands for.
    static TLoss FailedAttempt(int error);
    void ArmTimer(int ms);
    void CancelTimer();
    int NextRetryMs() const;

    const char* FClientName;
    TClient& FClient;
    TRetry FRetry;
    pa_threaded_mainloop* FLoop;
    pa_context* FContext = nullptr;
    pa_time_event* FTimer = nullptr; // the attempt's time limit, or the next retry
    pa_usec_t FAwaySince = 0;        // when the server was found missing; 0 while connected or not wanted
    bool FWanted = false;            // Connect called and no Disconnect since
    bool FReady = false;
    std::optional<TLoss> FPendingDrop; // why the drop the timer is armed for happens
    int FError = 0;                    // libpulse's error of the last refused attempt
};

// The address libpulse looks for the user's sound server at first, as a
// user would check it: PULSE_SERVER, or the socket in XDG_RUNTIME_DIR;
// empty when neither is set.
std::string PulseServerAddress();

// Lets go of a stream of a connection's client and sets `stream` to null. A
// stream still alive is told to stop calling back and is disconnected; one
// that the server failed or ended is only released: libpulse keeps its
// callbacks and refuses to disconnect it. Main-loop thread, or with the lock.
void ReleasePulseStream(pa_stream*& stream);
