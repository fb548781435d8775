#pragma once

#include "platform/audio/AudioTypes.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <map>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace platform::audio {

// The program's one connection to the sound server, shared by everything that talks to it: a libpulse
// threaded main loop (the Pulse thread) and one context on it. It connects without starting a
// server, and while no server answers it keeps trying, so a server that starts later or restarts is
// picked up by itself.
//
// Synchronous calls (`call`) are safe from any thread except the Pulse thread. A call that gets no
// answer within the time-out drops the connection, so that later calls fail at once until the
// server answers again; a caller never waits longer than one time-out.
class PulseConnection final {
public:
    struct Options {
        // The server address; empty lets libpulse choose (PULSE_SERVER, client.conf, the user's
        // runtime folder).
        QString server;
        int callTimeoutMs = 1000;
        // How long a connection attempt may take before it is given up and retried.
        int connectTimeoutMs = 3000;
        QByteArray clientName = QByteArrayLiteral("Tallowmere");
    };

    // Told about the connection on the Pulse thread (or a caller's thread when a call drops the
    // connection), always with the loop locked: observers may start operations but never wait.
    struct Observer {
        // Subscription facilities wanted (a pa_subscription_mask_t).
        unsigned mask = 0;
        std::function<void(bool ready)> state;
        // A pa_subscription_event_type_t and the object's index.
        std::function<void(unsigned event, quint32 index)> event;
    };

    explicit PulseConnection(Options options);
    PulseConnection();
    // Callers must have returned from `call` before the connection goes.
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    bool ready() const { return m_ready.load(); }
    // Waits until the first attempt to reach the server has connected or failed (a server that
    // accepts but never answers fails at the connect time-out); says whether it connected. Never
    // on the Pulse thread.
    bool waitForFirstAttempt();

    int addObserver(Observer observer);
    void removeObserver(int token);

    // Starts an operation with `start` under the loop lock and waits until it is done; the
    // operation's own callback stores the result. `start` returns the operation, or null when it
    // could not start one. Returns status::ok when the operation completed, status::notRunning
    // without a connection, on time-out or when the connection dropped, and the context's error
    // when no operation started.
    Status call(const std::function<pa_operation*(pa_context*)>& start);

    // For direct use of the context (streams, later): hold a Lock around every libpulse call.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };
    // Null while disconnected; only with a Lock held.
    pa_context* context() const { return m_context; }
    pa_threaded_mainloop* mainloop() const { return m_loop; }

    // A libpulse error number as a status.
    static Status statusFromError(int error);

private:
    // With the loop locked.
    void connect();
    void onState();
    void onTimer(pa_time_event* timer);
    void scheduleRetry();
    void releaseContext();
    void subscribe();
    pa_time_event* startTimer(int milliseconds);
    void stopTimer(pa_time_event*& timer);

    Options m_options;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_time_event* m_retryTimer = nullptr;
    pa_time_event* m_connectTimer = nullptr;
    int m_retryDelayMs = 0;
    quint64 m_attempt = 0; // counts contexts, so a late caller never drops a newer one
    bool m_stopping = false;
    bool m_firstAttemptOver = false;
    std::atomic<bool> m_ready = false;
    std::map<int, Observer> m_observers;
    int m_nextObserver = 1;
};

} // namespace platform::audio
