/*
 * Listens on an endpoint's socket for one program instance and runs one framed request per
 * connection through the handler of its kind. listen() checks the names and the folder, takes the
 * lock, clears a leftover socket file and only then binds. A duplicate of the listening descriptor
 * shows when the listener is lost, and recover() then listens again under the same lock. Each
 * Connection goes from reading to dispatch to an answer or a refusal, and counts towards the
 * server's limit until it is done.
 */
#include "platform/ipc/LocalServer.h"

#include "platform/ipc/IpcLog.h"
#include "platform/ipc/PeerCredentials.h"

#include "shared/VeskError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace platform::ipc {

// One peer: reads its framed request within the time-out, dispatches it, writes the reply and closes.
class LocalServer::Connection final : public QObject {
public:
    Connection(LocalServer& server, QLocalSocket* socket)
        : QObject(&server), m_server(server), m_socket(socket), m_reader(server.m_options.maxMessageSize)
    {
        // Taken over from the QLocalServer, so that the socket lives exactly as long as this
        // object.
        m_socket->setParent(this);
        ++m_server.m_connections;
        m_deadline = server.m_clock.after(server.m_options.readTimeout, [this] { refuse(Refusal::timedOut); });
        connect(m_socket, &QLocalSocket::readyRead, this, &Connection::read);
        connect(m_socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
        // The request may have arrived before readyRead was connected, so it is looked for at
        // once.
        read();
    }

    ~Connection() override
    {
        m_deadline.cancel();
        release();
    }

    void answer(const Reply& reply)
    {
        // Drops a second answer, and one that comes after refuse(), which sets the same flag.
        if (m_answered)
            return;
        m_answered = true;
        m_deadline.cancel();
        // The peer has gone: there is nobody to write to, and the destructor gives the place back.
        if (m_socket->state() != QLocalSocket::ConnectedState)
            return;
        m_socket->write(frame(vesk::encode(reply)));
        // Closes only after the pending reply has been written, unlike abort().
        m_socket->disconnectFromServer();
        release();
    }

private:
    void read()
    {
        if (m_closed)
            return;
        switch (m_reader.feed(m_socket->readAll())) {
        case FrameReader::State::incomplete:
            return;
        case FrameReader::State::oversize:
            return refuse(Refusal::oversize);
        case FrameReader::State::trailing:
            // One connection carries one request. Extra bytes are refused even when they come
            // while a handler is still working.
            return refuse(Refusal::malformed);
        case FrameReader::State::complete:
            // Another readyRead without new bytes finds the reader still complete; the flag keeps
            // the request from running twice.
            if (!m_dispatched)
                dispatch();
            return;
        }
    }

    void dispatch()
    {
        m_dispatched = true;
        // A handler that never answers must not hold the connection for good.
        m_deadline.cancel();
        m_deadline = m_server.m_clock.after(m_server.m_options.answerTimeout, [this] { refuse(Refusal::timedOut); });
        const auto message = vesk::json::parse(m_reader.body());
        const auto kind = message ? kindOf(*message) : std::nullopt;
        if (!kind)
            return refuse(Refusal::malformed);
        const auto handler = m_server.m_handlers.find(*kind);
        if (handler == m_server.m_handlers.end())
            return refuse(Refusal::unknownKind);

        // A handler may keep `respond` longer than the connection lives; the guarded pointer then
        // makes the call do nothing.
        QPointer<Connection> self(this);
        Respond respond = [self](Reply reply) {
            if (self)
                self->answer(reply);
        };
        try {
            // False means that the message did not fit the handler's request type. A thrown error
            // goes back to the peer as a failure reply instead, unless an answer was already
            // given.
            if (!handler->second(*message, respond))
                return refuse(Refusal::wrongFields);
        } catch (const vesk::VeskError& error) {
            respond(Reply::failure(error.message()));
        } catch (const std::exception& error) {
            respond(Reply::failure(QString::fromUtf8(error.what())));
        }
    }

    void refuse(Refusal why)
    {
        if (m_closed)
            return;
        // Both flags are set before the signal and the abort, which can lead back into this
        // object.
        m_closed = true;
        m_answered = true;
        m_deadline.cancel();
        qCWarning(lcIpc) << "refused a request on" << m_server.m_endpoint.socketPath() << why;
        emit m_server.refused(why);
        release();
        m_socket->abort();
        deleteLater();
    }

    // A connection that is done no longer counts, though its object lives until the next loop.
    void release()
    {
        // answer(), refuse() and the destructor all come through here, but a connection may be
        // subtracted only once or the limit would drift.
        if (!m_counted)
            return;
        m_counted = false;
        --m_server.m_connections;
    }

    LocalServer& m_server;
    QLocalSocket* m_socket;
    FrameReader m_reader;
    clock::Handle m_deadline;
    bool m_dispatched = false;
    bool m_answered = false;
    bool m_closed = false;
    bool m_counted = true;
};

LocalServer::LocalServer(Endpoint endpoint, clock::Clock& clock, Options options, QObject* parent)
    : QObject(parent),
      m_endpoint(std::move(endpoint)),
      m_clock(clock),
      m_options(options),
      m_server(new QLocalServer(this)),
      m_listenerNotifier(new QSocketNotifier(QSocketNotifier::Read, this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &LocalServer::acceptPending);
    // One notifier for the server's life, moved to each new listening socket: recovering runs
    // inside its signal, where deleting it would pull it from under its own emission.
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, [this] {
        // The notifier also fires for ordinary incoming connections; only when Qt has stopped
        // listening is there something to recover.
        if (!isListening())
            recover();
    });
}

LocalServer::LocalServer(Endpoint endpoint, clock::Clock& clock, QObject* parent)
    : LocalServer(std::move(endpoint), clock, Options{}, parent)
{}

LocalServer::~LocalServer()
{
    // The connections reach back into this server as they go, so they go while it is still whole
    // rather than with the rest of its children.
    const QObjectList children = this->children();
    // The cast gives null for other children, and deleting null does nothing. The loop runs over a
    // copy because each deletion changes the child list.
    for (QObject* child : children)
        delete dynamic_cast<Connection*>(child);
    m_retry.cancel();
    m_listenerNotifier->setEnabled(false);
    if (m_listener >= 0)
        ::close(m_listener);
    // The socket file goes before the lock, so a successor never finds our file under its lock.
    m_server->close();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool LocalServer::isListening() const
{
    return m_server->isListening();
}

LocalServer::Start LocalServer::fail(QString text)
{
    m_error = std::move(text);
    qCWarning(lcIpc) << "not listening:" << m_error;
    return Start::failed;
}

QString LocalServer::checkFolder() const
{
    const QByteArray path = QFile::encodeName(m_endpoint.folder());
    // Only a folder made here gets its mode set. One that already exists is left as it is and has
    // to pass the checks below.
    if (::mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken bits away; the mode is exactly 0700.
        if (::chmod(path.constData(), 0700) != 0)
            return QStringLiteral("The folder %1 could not be made private: %2")
                .arg(m_endpoint.folder(), QString::fromLocal8Bit(std::strerror(errno)));
    } else if (errno != EEXIST) {
        return QStringLiteral("The folder %1 could not be made: %2")
            .arg(m_endpoint.folder(), QString::fromLocal8Bit(std::strerror(errno)));
    }
    // lstat does not follow a link, so a link in the folder's place is refused even when it leads
    // to a folder.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder.").arg(m_endpoint.folder());
    if (info.st_uid != ::geteuid())
        return QStringLiteral("The folder %1 belongs to another user.").arg(m_endpoint.folder());
    // The mask includes the set-id and sticky bits, so 01700 is refused just like 0750.
    if ((info.st_mode & 07777) != 0700)
        return QStringLiteral("The folder %1 is open to other users (mode %2); it must be 0700.")
            .arg(m_endpoint.folder(), QString::number(info.st_mode & 07777, 8));
    return {};
}

LocalServer::Start LocalServer::listen()
{
    if (isListening())
        return Start::listening;
    if (const QString problem = m_endpoint.problem(); !problem.isEmpty())
        return fail(problem);
    if (const QString problem = checkFolder(); !problem.isEmpty())
        return fail(problem);

    // The lock lives as long as the program: taken, any socket file is stale; held, a live instance runs.
    if (m_lock < 0) {
        // Opened only while no lock is held: flock treats a second open of the file as a rival, so
        // listening again would be blocked by our own lock.
        const int lock = ::open(
            QFile::encodeName(m_endpoint.lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0)
            return fail(QStringLiteral("The lock %1 could not be opened: %2")
                            .arg(m_endpoint.lockPath(), QString::fromLocal8Bit(std::strerror(errno))));
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            // Kept aside because close() may change errno.
            const int error = errno;
            ::close(lock);
            if (error == EWOULDBLOCK) {
                // Reported apart from a failure and without the warning that fail() logs.
                m_error = QStringLiteral("Another instance listens on %1.").arg(m_endpoint.socketPath());
                return Start::anotherInstance;
            }
            return fail(QStringLiteral("The lock %1 could not be taken: %2")
                            .arg(m_endpoint.lockPath(), QString::fromLocal8Bit(std::strerror(error))));
        }
        m_lock = lock;
    }

    // exists() follows links and misses a dangling one, hence the second test. Any file left under
    // this name would make the bind fail.
    if (QFile::exists(m_endpoint.socketPath()) || QFileInfo(m_endpoint.socketPath()).isSymLink()) {
        qCInfo(lcIpc) << "replacing the stale socket" << m_endpoint.socketPath();
        QLocalServer::removeServer(m_endpoint.socketPath());
    }
    // On failure the lock stays held, so a later attempt goes straight on to the socket.
    if (!m_server->listen(m_endpoint.socketPath()))
        return fail(QStringLiteral("Could not listen on %1: %2").arg(m_endpoint.socketPath(), m_server->errorString()));
    m_error.clear();
    watchListener();
    return Start::listening;
}

void LocalServer::watchListener()
{
    m_listenerNotifier->setEnabled(false);
    if (m_listener >= 0)
        ::close(m_listener);
    // The duplicate refers to the same listening socket but has its own lifetime. If it cannot be
    // made, the server still listens, only without being watched.
    m_listener = ::fcntl(static_cast<int>(m_server->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    // Readable alongside Qt's own descriptor while it serves; still readable once Qt has closed its own.
    m_listenerNotifier->setSocket(m_listener);
    m_listenerNotifier->setEnabled(true);
}

void LocalServer::recover()
{
    // Reached from the notifier as well as from the timer, so a retry still pending is dropped
    // first.
    m_retry.cancel();
    // Quiet before its descriptor closes, so that it never watches a closed or reused number.
    m_listenerNotifier->setEnabled(false);
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
    qCWarning(lcIpc) << "lost the socket" << m_endpoint.socketPath() << m_server->errorString() << "- listening again";
    // Any other result, another instance included, is tried again after the interval.
    if (listen() != Start::listening)
        m_retry = m_clock.after(m_options.relistenInterval, [this] { recover(); });
}

void LocalServer::hold(bool held)
{
    m_held = held;
    // Peers that arrived while held wait in Qt's queue, and their newConnection signal has already
    // passed.
    if (!held)
        acceptPending();
}

void LocalServer::acceptPending()
{
    if (m_held)
        return;
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsUser(socket->socketDescriptor(), m_options.user)) {
            qCWarning(lcIpc) << "refused a peer of another user on" << m_endpoint.socketPath();
            emit refused(Refusal::anotherUser);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // With a limit of 2 and two connections open, the third peer is closed without a reply.
        if (m_connections >= m_options.maxConnections) {
            emit refused(Refusal::busy);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Owned by the server as its child; it deletes itself once the socket disconnects.
        new Connection(*this, socket);
    }
}

} // namespace platform::ipc
