/*
 * Sends one framed request over a local socket and turns the outcome into a Delivery, either
 * blocking the caller or through the event loop. Both ways run the same course: precheck, connect,
 * check the peer's user, write the frame, then feed incoming bytes to a FrameReader until it
 * completes or fails. Nothing is written before the peer check, so a program of another user does
 * not receive the request. The blocking way waits with deadlines; the asynchronous one is an
 * object that owns its socket and timer and deletes itself after delivering.
 */
#include "platform/ipc/LocalClient.h"

#include "platform/ipc/PeerCredentials.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <cmath>

namespace platform::ipc {

namespace {

QString seconds(double value)
{
    // Three significant digits, without trailing zeros: 1.0 reads "1", 0.25 reads "0.25".
    return QString::number(value, 'g', 3);
}

int milliseconds(double seconds)
{
    // Rounds up, so a tiny time-out does not become zero: 0.0004 s gives 1 ms. Negative values
    // give 0.
    return static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
}

int remaining(const QDeadlineTimer& deadline)
{
    // An endless deadline reports -1, which the socket's wait functions take as no limit; the
    // clamp keeps each wait bounded.
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

Delivery failure(QString text)
{
    return Delivery{Delivery::Status::failed, Reply::failure(std::move(text))};
}

Delivery noServer(const Endpoint& endpoint)
{
    return Delivery{Delivery::Status::noServer,
        Reply::failure(QStringLiteral("Nothing listens for %1 at %2.").arg(endpoint.bundleID, endpoint.socketPath()))};
}

bool isMissing(QLocalSocket::LocalSocketError error)
{
    // No socket file, or a file nobody listens on: the two errors that become noServer rather than
    // failed.
    return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
}

Delivery connectTimedOut(const Endpoint& endpoint, double timeout)
{
    return failure(
        QStringLiteral("%1 did not accept the connection within %2 seconds.").arg(endpoint.bundleID, seconds(timeout)));
}

Delivery otherUser(const Endpoint& endpoint)
{
    return failure(QStringLiteral("The program listening for %1 runs as another user.").arg(endpoint.bundleID));
}

Delivery replyTimedOut(const Endpoint& endpoint, double timeout)
{
    return failure(QStringLiteral("%1 did not answer within %2 seconds.").arg(endpoint.bundleID, seconds(timeout)));
}

Delivery closedUnanswered(const Endpoint& endpoint)
{
    return failure(
        QStringLiteral("%1 closed the connection without answering; the request was refused.").arg(endpoint.bundleID));
}

Delivery unreadable(const Endpoint& endpoint)
{
    return failure(QStringLiteral("The answer from %1 could not be read.").arg(endpoint.bundleID));
}

Delivery answered(const Endpoint& endpoint, const FrameReader& reader)
{
    if (reader.state() != FrameReader::State::complete)
        return unreadable(endpoint);
    // A complete frame may still hold something that is not a Reply; that reads as unreadable, not
    // as an answer.
    const auto reply = vesk::decode<Reply>(reader.body());
    if (!reply)
        return unreadable(endpoint);
    return Delivery{Delivery::Status::answered, *reply};
}

// What stops a request before any connection is tried.
std::optional<Delivery> precheck(const Endpoint& endpoint, const QByteArray& body, qsizetype maxSize)
{
    if (const QString problem = endpoint.problem(); !problem.isEmpty())
        return failure(problem);
    // The limit covers the body alone, without the 4 header bytes, as FrameReader counts it on the
    // way back.
    if (body.size() > maxSize)
        return failure(QStringLiteral("The request to %1 is too large to send.").arg(endpoint.bundleID));
    return std::nullopt;
}

} // namespace

LocalClient::LocalClient(Endpoint endpoint, clock::Clock& clock, Options options)
    : m_endpoint(std::move(endpoint)), m_clock(clock), m_options(options)
{}

LocalClient::LocalClient(Endpoint endpoint, clock::Clock& clock) : LocalClient(std::move(endpoint), clock, Options{}) {}

Delivery LocalClient::sendBody(const QByteArray& body) const
{
    // A deadline that never comes is never the earlier one, so the connect time-out alone applies.
    return sendBody(body, QDeadlineTimer(QDeadlineTimer::Forever));
}

Delivery LocalClient::sendBody(const QByteArray& body, QDeadlineTimer connectDeadline) const
{
    if (auto stopped = precheck(m_endpoint, body, m_options.maxMessageSize))
        return *stopped;

    QLocalSocket socket;
    socket.connectToServer(m_endpoint.socketPath());
    QDeadlineTimer connectBy(milliseconds(m_options.connectTimeout));
    // The caller's deadline can only shorten the wait: with a 1 s time-out and 200 ms left,
    // connecting gets 200 ms.
    if (connectDeadline < connectBy)
        connectBy = connectDeadline;
    // A local connection is made or refused at once; only a full backlog leaves it pending.
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(remaining(connectBy))) {
        if (isMissing(socket.error()))
            return noServer(m_endpoint);
        if (socket.error() == QLocalSocket::SocketTimeoutError)
            return connectTimedOut(m_endpoint, m_options.connectTimeout);
        return failure(QStringLiteral("Could not connect to %1: %2").arg(m_endpoint.bundleID, socket.errorString()));
    }
    if (!peerIsUser(socket.socketDescriptor(), m_options.user))
        return otherUser(m_endpoint);

    socket.write(frame(body));
    // Set once for the whole reply, so an answer trickling in does not renew its time.
    const QDeadlineTimer replyBy(milliseconds(m_options.replyTimeout));
    FrameReader reader(m_options.maxMessageSize);
    for (;;) {
        // The first round usually reads nothing; an empty feed leaves the reader incomplete and
        // the loop goes on to wait.
        switch (reader.feed(socket.readAll())) {
        case FrameReader::State::complete:
            return answered(m_endpoint, reader);
        case FrameReader::State::oversize:
        case FrameReader::State::trailing:
            return unreadable(m_endpoint);
        case FrameReader::State::incomplete:
            break;
        }
        // Tested after reading, so bytes that came before the close are used first.
        if (socket.state() != QLocalSocket::ConnectedState)
            return closedUnanswered(m_endpoint);
        if (!socket.waitForReadyRead(remaining(replyBy))) {
            if (replyBy.hasExpired() || socket.error() == QLocalSocket::SocketTimeoutError)
                return replyTimedOut(m_endpoint, m_options.replyTimeout);
            // Closed: the answer may have come with the close.
            if (reader.feed(socket.readAll()) == FrameReader::State::complete)
                return answered(m_endpoint, reader);
            return closedUnanswered(m_endpoint);
        }
    }
}

// One asynchronous request: connect, check the peer, write, read the framed reply.
class LocalClient::Pending final : public QObject {
public:
    // The context becomes the parent: when it is destroyed first, the request goes with it and
    // `done` is not called. Endpoint and options are copied, so the client may go earlier, but the
    // clock is a reference and has to outlive the request.
    Pending(const LocalClient& client, QByteArray body, QObject* context, std::function<void(Delivery)> done)
        : QObject(context),
          m_endpoint(client.m_endpoint),
          m_clock(client.m_clock),
          m_options(client.m_options),
          m_body(std::move(body)),
          m_done(std::move(done)),
          m_socket(new QLocalSocket(this)),
          m_reader(m_options.maxMessageSize)
    {
        connect(m_socket, &QLocalSocket::connected, this, &Pending::onConnected);
        connect(m_socket, &QLocalSocket::readyRead, this, &Pending::onReadable);
        connect(m_socket, &QLocalSocket::errorOccurred, this, &Pending::onError);
        connect(m_socket, &QLocalSocket::disconnected, this, &Pending::onDisconnected);
        // A local connection can succeed or fail inside connectToServer, so the signals and this
        // timer are set up before it.
        m_deadline = m_clock.after(
            m_options.connectTimeout, [this] { finish(connectTimedOut(m_endpoint, m_options.connectTimeout)); });
        m_socket->connectToServer(m_endpoint.socketPath());
    }

    // The timer's callback captures this object, so it must not outlast it.
    ~Pending() override { m_deadline.cancel(); }

    // Results always arrive from the event loop, never inside sendAsync.
    void finish(Delivery delivery)
    {
        // Time-out, error and close can each end the same request; the first one decides the
        // result.
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.cancel();
        // Silenced first, because abort() can emit signals that would lead back into the handlers.
        m_socket->disconnect(this);
        m_socket->abort();
        QMetaObject::invokeMethod(
            this,
            [this, delivery = std::move(delivery)] {
                // Moved to a local, so it stays valid even if the callback deletes the context and
                // this object with it.
                auto done = std::move(m_done);
                deleteLater();
                if (done)
                    done(delivery);
            },
            Qt::QueuedConnection);
    }

private:
    void onConnected()
    {
        if (m_connected)
            return;
        m_connected = true;
        if (!peerIsUser(m_socket->socketDescriptor(), m_options.user))
            return finish(otherUser(m_endpoint));
        // The reply time-out starts here, so time spent connecting does not count against it.
        m_deadline.cancel();
        m_deadline = m_clock.after(
            m_options.replyTimeout, [this] { finish(replyTimedOut(m_endpoint, m_options.replyTimeout)); });
        m_socket->write(frame(m_body));
        // Bytes that came before m_connected was set were left in the socket by onReadable and may
        // raise no further signal.
        onReadable();
    }

    void onReadable()
    {
        if (!m_connected)
            return;
        switch (m_reader.feed(m_socket->readAll())) {
        case FrameReader::State::complete:
            return finish(answered(m_endpoint, m_reader));
        case FrameReader::State::oversize:
        case FrameReader::State::trailing:
            return finish(unreadable(m_endpoint));
        case FrameReader::State::incomplete:
            return;
        }
    }

    void onError(QLocalSocket::LocalSocketError error)
    {
        if (!m_connected) {
            if (isMissing(error))
                return finish(noServer(m_endpoint));
            return finish(failure(
                QStringLiteral("Could not connect to %1: %2").arg(m_endpoint.bundleID, m_socket->errorString())));
        }
        // A close by the peer is how an exchange normally ends, so it goes on to look for a last
        // answer instead of failing.
        if (error != QLocalSocket::PeerClosedError)
            finish(failure(
                QStringLiteral("The connection to %1 failed: %2").arg(m_endpoint.bundleID, m_socket->errorString())));
        else
            onDisconnected();
    }

    void onDisconnected()
    {
        if (!m_connected)
            return;
        // The answer may arrive together with the close. If this read completes it, finish() has
        // already run and the next call does nothing.
        onReadable();
        finish(closedUnanswered(m_endpoint));
    }

    Endpoint m_endpoint;
    clock::Clock& m_clock;
    LocalClient::Options m_options;
    QByteArray m_body;
    std::function<void(Delivery)> m_done;
    QLocalSocket* m_socket;
    FrameReader m_reader;
    clock::Handle m_deadline;
    bool m_connected = false;
    bool m_finished = false;
};

void LocalClient::sendBodyAsync(const QByteArray& body, QObject* context, std::function<void(Delivery)> done) const
{
    if (auto stopped = precheck(m_endpoint, body, m_options.maxMessageSize)) {
        // Queued like the results of finish(), so the callback does not run inside this call.
        // Without a context the application object receives it.
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(),
            [done = std::move(done), delivery = *stopped] { done(delivery); }, Qt::QueuedConnection);
        return;
    }
    // No pointer is kept: the object deletes itself after delivering, or goes with its context.
    new Pending(*this, body, context, std::move(done));
}

} // namespace platform::ipc
