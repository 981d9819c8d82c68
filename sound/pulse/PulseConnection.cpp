#include "sound/pulse/PulseConnection.h"

#include <pulse/timeval.h>

#include <sys/time.h>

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
    : FClientName(clientName), FClient(client), FRetry(retry), FLoop(pa_threaded_mainloop_new())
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
    CancelTimer();
    Release(false);
}

void TPulseConnection::Drop()
{
    Release(true);
    if (FWanted && FRetry == TRetry::UntilDisconnected)
        ArmTimer(RetryIntervalMs);
}

void TPulseConnection::Attempt()
{
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), FClientName);
    if (FContext == nullptr) {
        Drop();
        return;
    }
    pa_context_set_state_callback(FContext, &TPulseConnection::OnState, this);
    // No server named: libpulse finds the user's server as every client does.
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        Drop();
        return;
    }
    ArmTimer(ConnectTimeoutMs);
}

// The client hears Lost when a connection it heard of goes, and when an
// attempt fails: a player must not wait as "playing" for a server that is
// not there.
void TPulseConnection::Release(bool lost)
{
    if (FReady || lost)
        FClient.Lost(lost);
    FReady = false;
    if (FContext == nullptr)
        return;
    pa_context_set_state_callback(FContext, nullptr, nullptr);
    pa_context_disconnect(FContext);
    pa_context_unref(FContext);
    FContext = nullptr;
}

void TPulseConnection::OnState(pa_context* context, void* self)
{
    auto& connection = *static_cast<TPulseConnection*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        connection.CancelTimer();
        connection.FReady = true;
        connection.FClient.Connected(context);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        connection.CancelTimer();
        connection.Drop();
        break;
    default:
        break;
    }
}

// Either an attempt ran out of time or the pause before the next one ended.
void TPulseConnection::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    auto& connection = *static_cast<TPulseConnection*>(self);
    connection.CancelTimer();
    if (connection.FContext != nullptr)
        connection.Drop();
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
