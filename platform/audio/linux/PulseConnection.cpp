/*
 * Keeps one libpulse context connected on a threaded main loop and lets other threads run server
 * operations as blocking calls. connect makes a context; onState hears how it fares, tells the
 * observers and, on failure, sets the retry timer, whose firing releases the dead context and
 * connects anew. call starts an operation and sleeps on the loop until the operation ends or a
 * timer fires. The loop lock guards the shared state; callbacks on the Pulse thread already hold
 * it, so a Lock must not be taken there.
 */
#include "platform/audio/linux/PulseConnection.h"

#include "platform/audio/AudioLog.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop-api.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace platform::audio {

namespace {

constexpr int firstRetryDelayMs = 250;
constexpr int longestRetryDelayMs = 2000;

// Lives on the stack of call while the time event holds its address, so the event must be freed
// before call returns.
struct CallTimer {
    pa_threaded_mainloop* loop;
    bool expired = false;
};

pa_mainloop_api* api(pa_threaded_mainloop* loop)
{
    return pa_threaded_mainloop_get_api(loop);
}

// A timer on the loop's monotonic clock when a context is there to make one, else on the wall clock.
pa_time_event* newTimer(
    pa_threaded_mainloop* loop, pa_context* context, int milliseconds, pa_time_event_cb_t callback, void* data)
{
    // A negative delay counts as 0, since the unsigned pa_usec_t would turn it into an enormous
    // one. 250 ms becomes 250000 µs.
    const pa_usec_t delay = pa_usec_t(std::max(0, milliseconds)) * PA_USEC_PER_MSEC;
    if (context)
        return pa_context_rttime_new(context, pa_rtclock_now() + delay, callback, data);
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, delay);
    return api(loop)->time_new(api(loop), &when, callback, data);
}

} // namespace

PulseConnection::PulseConnection() : PulseConnection(Options{}) {}

// If the loop cannot be made or started, m_loop is null from then on: Lock does nothing, call
// returns notRunning and waitForFirstAttempt returns false.
PulseConnection::PulseConnection(Options options) : m_options(std::move(options))
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        qCWarning(lcAudio) << "could not make the sound server's main loop";
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "pulse");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(lcAudio) << "could not start the sound server's main loop";
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return;
    }
    // The loop's thread is already running, so even the first connect needs the lock.
    Lock lock(*this);
    connect();
}

PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    {
        Lock lock(*this);
        m_stopping = true;
        m_observers.clear();
        stopTimer(m_retryTimer);
        stopTimer(m_connectTimer);
        releaseContext();
    }
    // The lock must be released by now: stopping waits for the Pulse thread to end, and that
    // thread needs the lock to get there. The timers and the context went first because they
    // belong to the loop.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

PulseConnection::Lock::Lock(const PulseConnection& connection) : m_loop(connection.m_loop)
{
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

Status PulseConnection::statusFromError(int error)
{
    switch (error) {
    case PA_OK:
        return status::ok;
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
        return status::permissions;
    case PA_ERR_NOENTITY:
        return status::badObject;
    case PA_ERR_INVALID:
    case PA_ERR_EXIST:
        return status::illegalOperation;
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_NOTIMPLEMENTED:
        return status::unsupportedOperation;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_BADSTATE:
    case PA_ERR_KILLED:
    case PA_ERR_TIMEOUT:
        return status::notRunning;
    default:
        return status::unspecified;
    }
}

// Tokens count up from 1. An observer added while the server is connected is not told state(true)
// for that connection, so its owner has to ask ready() itself; the new subscription takes in its
// mask.
int PulseConnection::addObserver(Observer observer)
{
    Lock lock(*this);
    const int token = m_nextObserver++;
    m_observers.emplace(token, std::move(observer));
    if (m_ready)
        subscribe();
    return token;
}

// Waits for a callback running on the Pulse thread to finish, so the observer's captures may be
// destroyed afterwards. An unknown token is ignored.
void PulseConnection::removeObserver(int token)
{
    Lock lock(*this);
    m_observers.erase(token);
}

Status PulseConnection::call(const std::function<pa_operation*(pa_context*)>& start)
{
    if (!m_loop)
        return status::notRunning;
    if (pa_threaded_mainloop_in_thread(m_loop)) {
        // Waiting here would wait for ourselves.
        qCWarning(lcAudio) << "a synchronous sound-server call was made on the Pulse thread";
        return status::illegalOperation;
    }
    Lock lock(*this);
    pa_context* context = m_context;
    const quint64 attempt = m_attempt;
    if (!m_ready || !context)
        return status::notRunning;
    pa_operation* operation = start(context);
    if (!operation)
        return statusFromError(pa_context_errno(context));
    // Wakes the wait below whenever the operation changes state.
    pa_operation_set_state_callback(
        operation,
        [](pa_operation*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        m_loop);

    CallTimer timer{m_loop};
    pa_time_event* event = newTimer(
        m_loop, context, m_options.callTimeoutMs,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* t = static_cast<CallTimer*>(data);
            t->expired = true;
            pa_threaded_mainloop_signal(t->loop, 0);
        },
        &timer);
    // Waiting gives up the lock and takes it again on waking. A signal may be meant for another
    // caller or come from onState, so the operation's own state is tested again after each one.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !timer.expired)
        pa_threaded_mainloop_wait(m_loop);
    api(m_loop)->time_free(event);

    const pa_operation_state_t state = pa_operation_get_state(operation);
    // Once cancelled, the operation no longer runs its callback, which could otherwise write into
    // variables of a caller that has already returned.
    if (state == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (state == PA_OPERATION_DONE)
        return status::ok;
    // While this call slept, the connection may have failed and been replaced: a call begun in
    // attempt 3 leaves the context of attempt 4 alone.
    if (timer.expired && m_attempt == attempt && m_context) {
        qCWarning(lcAudio) << "the sound server did not answer in time; reconnecting";
        pa_context_disconnect(m_context);
    }
    return status::notRunning;
}

// Expects no context to be held, since it overwrites m_context; the retry in onTimer releases the
// old one first.
void PulseConnection::connect()
{
    ++m_attempt;
    m_context = pa_context_new(api(m_loop), m_options.clientName.constData());
    if (!m_context) {
        scheduleRetry();
        return;
    }
    pa_context_set_state_callback(
        m_context, [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->onState(); }, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context*, pa_subscription_event_type_t event, uint32_t index, void* data) {
            auto* self = static_cast<PulseConnection*>(data);
            // Passes on every event whatever the observer's own mask, because the server knows
            // just the joined mask; an observer has to filter by facility.
            for (const auto& [token, observer] : self->m_observers) {
                if (observer.event)
                    observer.event(unsigned(event), index);
            }
        },
        this);
    const QByteArray server = m_options.server.toLocal8Bit();
    if (pa_context_connect(m_context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr)
        < 0) {
        m_firstAttemptOver = true;
        scheduleRetry();
        return;
    }
    m_connectTimer = startTimer(m_options.connectTimeoutMs);
}

void PulseConnection::onState()
{
    if (m_stopping || !m_context)
        return;
    switch (pa_context_get_state(m_context)) {
    case PA_CONTEXT_READY:
        stopTimer(m_connectTimer);
        // The next loss starts again from the shortest delay.
        m_retryDelayMs = 0;
        // Set before the observers are told, because they may start work at once that tests
        // ready().
        m_ready = true;
        qCInfo(lcAudio) << "connected to the sound server" << pa_context_get_server(m_context);
        subscribe();
        for (const auto& [token, observer] : m_observers) {
            if (observer.state)
                observer.state(true);
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        m_firstAttemptOver = true;
        // Observers hear of a loss once, and only if they were connected before; a failed attempt
        // stays silent.
        const bool wasReady = m_ready.exchange(false);
        stopTimer(m_connectTimer);
        if (wasReady) {
            const int error = pa_context_errno(m_context);
            qCInfo(lcAudio) << "lost the sound server:" << (error ? pa_strerror(error) : "disconnected");
            for (const auto& [token, observer] : m_observers) {
                if (observer.state)
                    observer.state(false);
            }
        }
        // The failed context is kept until the retry timer releases it, as libpulse is still
        // inside that context's callback here.
        scheduleRetry();
        break;
    }
    default:
        break;
    }
    // Callers waiting on an operation of a context that failed see it cancelled.
    pa_threaded_mainloop_signal(m_loop, 0);
}

// A null context counts as a failed attempt too. Once the first attempt is over, later calls
// return at once with the present state.
bool PulseConnection::waitForFirstAttempt()
{
    if (!m_loop)
        return false;
    Lock lock(*this);
    // onState signals the loop on every change of the context's state.
    while (!m_ready && !m_firstAttemptOver && m_context)
        pa_threaded_mainloop_wait(m_loop);
    return m_ready;
}

void PulseConnection::onTimer(pa_time_event* timer)
{
    if (timer == m_connectTimer) {
        stopTimer(m_connectTimer);
        // A server that accepts but never answers; disconnecting ends in a retry.
        if (m_context && !m_ready)
            pa_context_disconnect(m_context);
    } else if (timer == m_retryTimer) {
        // Cleared before connect, whose own scheduleRetry would do nothing while m_retryTimer is
        // set.
        stopTimer(m_retryTimer);
        releaseContext();
        connect();
    }
}

// A failure may be reported both by onState and by connect's return value; the pending timer makes
// the second report do nothing, so the delay doubles once. Successive failures wait 250, 500,
// 1000, 2000 and then 2000 ms again.
void PulseConnection::scheduleRetry()
{
    if (m_stopping || m_retryTimer)
        return;
    m_retryDelayMs = m_retryDelayMs == 0 ? firstRetryDelayMs : std::min(m_retryDelayMs * 2, longestRetryDelayMs);
    m_retryTimer = startTimer(m_retryDelayMs);
}

void PulseConnection::releaseContext()
{
    if (!m_context)
        return;
    // Without its callbacks the context can disconnect without entering onState, which would
    // schedule another retry.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_ready = false;
}

// A new subscription replaces the old one, so the mask is joined from all observers each time.
// Giving up the reference does not cancel the request; nobody waits for its answer.
void PulseConnection::subscribe()
{
    unsigned mask = 0;
    for (const auto& [token, observer] : m_observers)
        mask |= observer.mask;
    if (pa_operation* operation = pa_context_subscribe(m_context, pa_subscription_mask_t(mask), nullptr, nullptr))
        pa_operation_unref(operation);
}

pa_time_event* PulseConnection::startTimer(int milliseconds)
{
    return newTimer(
        m_loop, m_context, milliseconds,
        [](pa_mainloop_api*, pa_time_event* timer, const timeval*, void* self) {
            static_cast<PulseConnection*>(self)->onTimer(timer);
        },
        this);
}

// Takes the pointer by reference and nulls it, so stopping twice does no harm and onTimer cannot
// mistake a later event for this one.
void PulseConnection::stopTimer(pa_time_event*& timer)
{
    if (!timer)
        return;
    api(m_loop)->time_free(timer);
    timer = nullptr;
}

} // namespace platform::audio
