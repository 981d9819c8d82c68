#include "sound/pulse/PulseConnection.h"

#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <sys/time.h>

#include <cstdlib>
#include <utility>

TPulseConnection::TLock::TLock(TPulseConnection& connection)
    : FLoop(connection.FLoop)
{
    pa_threaded_mainloop_lock(FLoop);
}

TPulseConnection::TLock::~TLock()
{
    pa_threaded_mainloop_unlock(FLoop);
}

TPulseConnection::TPulseConnection(const char* clientName, TClient& client, TRetry retry)
    : FClientName(clientName)
    , FClient(client)
    , FRetry(retry)
    , FLoop(pa_threaded_mainloop_new())
{
    pa_threaded_mainloop_set_name(FLoop, "sound");
    pa_threaded_mainloop_start(FLoop);
}

TPulseConnection::~TPulseConnection()
{
    Disconnect();
    pa_threaded_mainloop_stop(FLoop);
    pa_threaded_mainloop_free(FLoop);
}

void TPulseConnection::Connect()
{
    const TLock lock(*this);
    FWanted = true;
    // Even the first attempt runs on the main-loop thread: reading the
    // client configuration and connecting may touch the display and the
    // file system, which the caller's thread must not wait for.
    if (FContext == nullptr && FTimer == nullptr)
        ArmTimer(0);
}

void TPulseConnection::Disconnect()
{
    const TLock lock(*this);
    FWanted = false;
    FAwaySince = 0;
    CancelTimer();
    FPendingDrop.reset();
    Release(TLoss::Disconnected);
}

void TPulseConnection::Drop()
{
    DropFor(TLoss::Dropped);
}

const char* TPulseConnection::ErrorText() const
{
    return pa_strerror(FError);
}

// The first reason asked for stands: when the server goes, the context
// fails first, and the failures of its streams that follow are part of it.
void TPulseConnection::DropFor(TLoss loss)
{
    // The time event drops a connection that is still there.
    if (FContext == nullptr)
        return;
    if (!FPendingDrop)
        FPendingDrop = loss;
    ArmTimer(0);
}

void TPulseConnection::DropNow(TLoss loss)
{
    Release(loss);
    if (FAwaySince == 0)
        FAwaySince = pa_rtclock_now();
    if (FWanted && FRetry == TRetry::UntilDisconnected)
        ArmTimer(NextRetryMs());
}

int TPulseConnection::NextRetryMs() const
{
    const pa_usec_t away = pa_rtclock_now() - FAwaySince;
    return away < pa_usec_t(RestartSpanMs) * PA_USEC_PER_MSEC ? RetryIntervalMs : AwayRetryIntervalMs;
}

void TPulseConnection::Attempt()
{
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), FClientName);
    if (FContext == nullptr) {
        FError = PA_ERR_INTERNAL;
        DropNow(TLoss::Refused);
        return;
    }
    pa_context_set_state_callback(FContext, &TPulseConnection::OnState, this);
    // Armed first: a failure that libpulse reports while connecting brings
    // the drop forward.
    ArmTimer(ConnectTimeoutMs);
    // No server named: libpulse finds the user's server as every client
    // does. A program that records never starts a sound server itself.
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        FError = pa_context_errno(FContext);
        DropNow(FailedAttempt(FError));
    }
}

TPulseConnection::TLoss TPulseConnection::FailedAttempt(int error)
{
    // libpulse says "connection refused" when no socket is there, and when
    // one is there with nobody listening: both are no server.
    return error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_NOENTITY ? TLoss::NoServer : TLoss::Refused;
}

// The client hears Lost when a connection it heard of goes, and when an
// attempt fails: a player must not wait as "playing" for a server that is
// not there.
// The context leaves the field before anything is torn down: libpulse calls
// the client's stream callbacks from inside the disconnect, and whatever
// they ask for then must find nothing left to release.
void TPulseConnection::Release(TLoss loss)
{
    pa_context* context = std::exchange(FContext, nullptr);
    if (std::exchange(FReady, false) || loss != TLoss::Disconnected)
        FClient.Lost(loss);
    if (context == nullptr)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

void TPulseConnection::OnState(pa_context* context, void* self)
{
    auto& connection = *static_cast<TPulseConnection*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        connection.CancelTimer();
        connection.FReady = true;
        connection.FAwaySince = 0;
        connection.FClient.Connected(context);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        if (connection.FReady) {
            connection.DropFor(TLoss::ServerGone);
        } else {
            connection.FError = pa_context_errno(context);
            connection.DropFor(FailedAttempt(connection.FError));
        }
        break;
    default:
        break;
    }
}

// An attempt ran out of time, a drop was asked for, or the pause before the
// next attempt ended.
void TPulseConnection::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    auto& connection = *static_cast<TPulseConnection*>(self);
    connection.CancelTimer();
    // Armed with no drop asked for, the timer is an attempt's time limit.
    const TLoss loss = connection.FPendingDrop.value_or(TLoss::NoAnswer);
    connection.FPendingDrop.reset();
    if (connection.FContext != nullptr)
        connection.DropNow(loss);
    else if (connection.FWanted)
        connection.Attempt();
}

void TPulseConnection::ArmTimer(int ms)
{
    CancelTimer();
    timeval due{};
    pa_gettimeofday(&due);
    pa_timeval_add(&due, pa_usec_t(ms) * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(FLoop);
    FTimer = api->time_new(api, &due, &TPulseConnection::OnTimer, this);
}

void TPulseConnection::CancelTimer()
{
    if (FTimer == nullptr)
        return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(FLoop);
    api->time_free(FTimer);
    FTimer = nullptr;
}

void ReleasePulseStream(pa_stream*& stream)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) {
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_moved_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(std::exchange(stream, nullptr));
}

std::string PulseServerAddress()
{
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0')
        return server;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
        return std::string("unix:") + runtime + "/pulse/native";
    return std::string();
}
