/*
 * Serves canned https answers on loopback under public host names. A client's request first
 * reaches the plain proxy, where tunnel() answers the CONNECT and then copies bytes both ways to
 * the TLS server; there serve() records the request and writes the answer stored for its path.
 * start() has to succeed before manager() is called, because the manager takes its certificate and
 * proxy port from the started servers. All traffic is driven by signals, so nothing is answered
 * unless the test's event loop runs.
 */
#include "tests/support/TlsServer.h"

#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

namespace vesk::test {

QNetworkReply* TrustingManager::createRequest(Operation op, const QNetworkRequest& original, QIODevice* data)
{
    // The request is recorded as the caller made it, before the certificates go in. They replace
    // the system's authorities rather than add to them, so a certificate from a public authority
    // fails here.
    made << original;
    QNetworkRequest request(original);
    QSslConfiguration ssl = request.sslConfiguration();
    ssl.setCaCertificates(m_trusted);
    request.setSslConfiguration(ssl);
    return QNetworkAccessManager::createRequest(op, request, data);
}

Answer ok(const QByteArray& body, const QByteArray& type, bool announced)
{
    // The head stops short of the blank line because serve() appends a Connection header and the
    // blank line itself. Without an announced length, the client learns the body's end only from
    // the closed connection.
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nSet-Cookie: seen=1";
    if (announced)
        head += "\r\nContent-Length: " + QByteArray::number(body.size());
    return {head, body};
}

bool TlsServer::available()
{
    return QSslSocket::supportsSsl() && !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
}

bool TlsServer::start(const QString& folder, const QStringList& hosts)
{
    if (!available() || hosts.isEmpty())
        return false;
    QStringList names;
    for (const QString& host : hosts)
        names << QStringLiteral("DNS:") + host;
    // Hosts a.test and b.test become "DNS:a.test,DNS:b.test", the entries a client checks the host
    // name against. -nodes leaves the key unencrypted, so it can be read below without a
    // passphrase.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + hosts.front(), "-addext",
            "subjectAltName=" + names.join(QLatin1Char(',')), "-keyout", folder + "/key.pem", "-out",
            folder + "/cert.pem"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    QFile certFile(folder + "/cert.pem"), keyFile(folder + "/key.pem");
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    certificate = QSslCertificate(certFile.readAll());
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    m_tls.setSslConfiguration(config);
    // QSslServer queues a socket only after its handshake, so serve() gets connections that are
    // ready to carry HTTP.
    QObject::connect(&m_tls, &QTcpServer::pendingConnectionAvailable, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(m_tls.nextPendingConnection()))
            serve(socket);
    });
    QObject::connect(&m_proxy, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = m_proxy.nextPendingConnection())
            tunnel(socket);
    });
    // No port is given, so the system picks a free one for each server.
    return m_tls.listen(QHostAddress::LocalHost) && m_proxy.listen(QHostAddress::LocalHost);
}

std::unique_ptr<TrustingManager> TlsServer::manager() const
{
    auto network = std::make_unique<TrustingManager>(QList<QSslCertificate>{certificate});
    network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort()));
    return network;
}

void TlsServer::tunnel(QTcpSocket* client)
{
    QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
        // Once the upstream socket exists, later bytes belong to the TLS stream and must not be
        // parsed as a proxy request.
        if (client->property("upstream").isValid())
            return;
        // peek leaves an incomplete head in the buffer, so the next readyRead sees it from its
        // start.
        const QByteArray head = client->peek(4096);
        if (!head.contains("\r\n\r\n"))
            return;
        client->read(head.indexOf("\r\n\r\n") + 4);
        const QByteArray target = head.split(' ').value(1);
        // "CONNECT a.test:443 HTTP/1.1" gives the target a.test:443; cutting at the last colon
        // leaves a.test.
        if (unreachable.contains(target.left(target.lastIndexOf(':')))) {
            client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        auto* upstream = new QTcpSocket(client);
        client->setProperty("upstream", true);
        QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            QObject::connect(
                client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
            QObject::connect(
                upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
            // Bytes that arrived while the upstream was connecting raised readyRead before the
            // copying handlers existed. They are passed on here, or the TLS handshake would stall.
            if (client->bytesAvailable())
                upstream->write(client->readAll());
        });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        upstream->connectToHost(QHostAddress::LocalHost, m_tls.serverPort());
    });
    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
}

void TlsServer::serve(QSslSocket* socket)
{
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
        const QByteArray head = socket->peek(8192);
        if (!head.contains("\r\n\r\n"))
            return;
        socket->read(head.indexOf("\r\n\r\n") + 4);
        requests << head.left(head.indexOf("\r\n\r\n"));
        const QByteArray target = head.split(' ').value(1);
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("host:"))
                fetched << line.mid(5).trimmed().replace(":443", "") + " " + target;
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        const auto it = answers.find(path);
        const Answer answer =
            it == answers.end() ? Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}} : it->second;
        // The request is already recorded by now; the connection just stays open until the client
        // gives up.
        if (answer.silent)
            return;
        if (answer.dripMs > 0) {
            socket->write(answer.head + "\r\nConnection: close\r\n\r\n");
            auto* drip = new QTimer(socket);
            // With a body of 3 bytes and dripMs 100, the bytes go out at about 100, 200 and 300 ms
            // and the connection closes at about 400. The timer belongs to the socket, so a client
            // that leaves early ends it.
            QObject::connect(
                drip, &QTimer::timeout, socket, [this, socket, drip, body = answer.body, sent = 0]() mutable {
                    if (sent == body.size()) {
                        drip->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(body.mid(sent++, 1));
                    ++dripped;
                });
            drip->start(answer.dripMs);
            return;
        }
        // disconnectFromHost still sends what is queued, then closes, which is also what cuts
        // short a body smaller than its announced length.
        socket->write(answer.head + "\r\nConnection: close\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace vesk::test
