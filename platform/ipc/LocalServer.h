#pragma once

#include "platform/clock/Clock.h"
#include "platform/ipc/Endpoint.h"
#include "platform/ipc/Framing.h"
#include "platform/ipc/Messages.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <sys/types.h>
#include <unistd.h>

class QLocalServer;
class QSocketNotifier;

namespace platform::ipc {

// The one socket a program listens on (Endpoint). Every peer must run as the same user (checked
// with SO_PEERCRED), and must send within the read time-out one framed JSON request of a kind this
// program registered; anything else is refused and the connection closed without an answer.
// Handlers run on the main thread, where the server lives.
class LocalServer final : public QObject {
    Q_OBJECT

public:
    struct Options {
        uid_t user = ::geteuid();    // the only user whose processes are served
        double readTimeout = 2.0;    // seconds from connecting to having sent the whole request
        double answerTimeout = 30.0; // seconds a handler has to answer; a client waits no longer
        qsizetype maxMessageSize = platform::ipc::maxMessageSize;
        int maxConnections = 32;       // more peers at once are refused as they connect
        double relistenInterval = 1.0; // seconds between attempts to listen again after losing the socket
    };

    enum class Start {
        listening,
        anotherInstance, // a live program holds this endpoint: hand over to it with a LocalClient
        failed,          // see errorString()
    };

    enum class Refusal { anotherUser, busy, oversize, timedOut, malformed, unknownKind, wrongFields };
    Q_ENUM(Refusal)

    // Answers one request; calls after the first, or after the peer left, are ignored.
    using Respond = std::function<void(Reply)>;

    LocalServer(Endpoint endpoint, clock::Clock& clock, Options options, QObject* parent = nullptr);
    LocalServer(Endpoint endpoint, clock::Clock& clock, QObject* parent = nullptr);
    ~LocalServer() override;

    // Registers the kind M with a handler that answers at once. A vesk::VeskError (or any other
    // std::exception) thrown by it becomes {"error": its text}.
    template <typename M>
    void handle(std::function<Reply(const M&)> handler)
    {
        handleLater<M>(
            [handler = std::move(handler)](const M& request, const Respond& respond) { respond(handler(request)); });
    }

    // Registers the kind M with a handler that answers later, for work that awaits something.
    template <typename M>
    void handleLater(std::function<void(const M&, Respond)> handler)
    {
        m_handlers[QString::fromLatin1(M::kind)] = [handler = std::move(handler)](
                                                       const vesk::json::Value& message, Respond respond) {
            auto request = decodeRequest<M>(message);
            if (!request)
                return false;
            handler(*request, std::move(respond));
            return true;
        };
    }

    // Makes the private folder and starts listening. Refuses a folder that is not a real folder
    // owned by the running user with mode 0700. A socket file left by a program that is gone is replaced.
    // Once listening, the server listens again by itself if it loses the socket (when accepting fails
    // for want of file descriptors, Qt closes it).
    Start listen();
    bool isListening() const;
    // While held, peers that connect wait unread; when the hold ends they are served in the order
    // they came. A program holds requests until all its handlers are registered, so that one sent
    // while it starts is not refused as of an unknown kind.
    void hold(bool held);
    QString errorString() const { return m_error; }
    const Endpoint& endpoint() const { return m_endpoint; }

signals:
    // A peer or a request was refused and its connection closed.
    void refused(platform::ipc::LocalServer::Refusal why);

private:
    class Connection;
    // False when the message's fields do not decode as the kind's request.
    using Dispatch = std::function<bool(const vesk::json::Value&, Respond)>;

    Start fail(QString text);
    QString checkFolder() const;
    void acceptPending();
    void watchListener();
    void recover();

    Endpoint m_endpoint;
    clock::Clock& m_clock;
    Options m_options;
    QLocalServer* m_server;
    std::map<QString, Dispatch> m_handlers;
    int m_lock = -1;
    int m_listener = -1; // a second descriptor of the listening socket, which outlives Qt closing it
    // Follows m_listener, enabled while it is open.
    QSocketNotifier* m_listenerNotifier;
    clock::Handle m_retry;
    int m_connections = 0;
    bool m_held = false;
    QString m_error;
};

} // namespace platform::ipc
