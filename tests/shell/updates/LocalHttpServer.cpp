/*
 * Answers HTTP requests from a table of routes, keyed by the path in the request line. Everything
 * runs on signals, so the thread that owns the server must run its event loop for a reply to go
 * out. A route set again for the same path replaces the earlier one, while its hit count goes on.
 */
#include "tests/shell/updates/LocalHttpServer.h"

#include <QTcpSocket>

namespace vesk::test {

LocalHttpServer::LocalHttpServer()
{
    // No port is given, so the system picks a free one, and url() has to ask for it.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Peeking leaves the bytes in the socket, so a header that arrives in pieces is
                // looked at again as a whole on the next readyRead.
                const QByteArray request = socket->peek(socket->bytesAvailable());
                if (request.contains("\r\n\r\n"))
                    answer(socket, socket->readAll());
            });
        }
    });
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::serve(const QString& path, const QByteArray& body)
{
    m_routes[path] = Route{body, -1, {}};
}

void LocalHttpServer::serveCutOff(const QString& path, const QByteArray& body, qsizetype sent)
{
    m_routes[path] = Route{body, sent, {}};
}

void LocalHttpServer::redirect(const QString& path, const QUrl& to)
{
    m_routes[path] = Route{{}, -1, to};
}

void LocalHttpServer::answer(QTcpSocket* socket, const QByteArray& request)
{
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
    // Counted before the route is looked up, so requests answered with 404 count too.
    ++m_hits[path];
    QByteArray head;
    QByteArray body;
    if (!m_routes.contains(path)) {
        head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
    } else if (const Route& route = m_routes[path]; route.redirect.isValid()) {
        head = "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: " + route.redirect.toEncoded() + "\r\n";
    } else {
        // The length is that of the whole body even when less is sent: 1000 bytes cut at 400
        // promise 1000 and deliver 400.
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(route.body.size()) + "\r\n";
        body = route.sent < 0 ? route.body : route.body.left(route.sent);
    }
    socket->write(head + "Connection: close\r\n\r\n" + body);
    // Qt sends what is still waiting to be written before it closes the connection.
    socket->disconnectFromHost();
}

} // namespace vesk::test
