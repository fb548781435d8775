#pragma once

// An https server of the test's own, reached through a CONNECT proxy of the test, so that addresses
// keep their public host names and port 443. Its certificate is trusted only by `TrustingManager`.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSet>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <map>

class QSslSocket;
class QTcpSocket;

namespace vesk::test {

// A manager that trusts the given certificates and nothing else, and keeps every request it made.
class TrustingManager final : public QNetworkAccessManager {
public:
    explicit TrustingManager(QList<QSslCertificate> trusted) : m_trusted(std::move(trusted)) {}

    QList<QNetworkRequest> made;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override;

private:
    QList<QSslCertificate> m_trusted;
};

// One answer: the status line and headers without the blank line, then the body. A Content-Length
// larger than the body makes a truncated answer.
struct Answer {
    QByteArray head;
    QByteArray body;
    bool silent = false; // never answers
    int dripMs = 0;      // when set, the body goes one byte per this many milliseconds
};

// A 200 answer of `body` with the given content type; without `announced` it has no Content-Length.
Answer ok(const QByteArray& body, const QByteArray& type, bool announced = true);

class TlsServer {
public:
    // Makes a certificate for `hosts` (the first is its common name) with openssl under `folder`
    // and listens on loopback. False when openssl or TLS is missing or a listen fails.
    bool start(const QString& folder, const QStringList& hosts);
    quint16 proxyPort() const { return m_proxy.serverPort(); }
    // A manager that trusts this server and reaches every host through its proxy.
    std::unique_ptr<TrustingManager> manager() const;
    // Whether TLS and openssl are here at all.
    static bool available();

    QSslCertificate certificate;
    std::map<QByteArray, Answer> answers; // by path without the query
    QSet<QByteArray> unreachable;         // hosts the proxy refuses with 502
    QList<QByteArray> requests;           // request heads, in order
    QList<QByteArray> fetched;            // "host path" of each request (with its query), in order
    int dripped = 0;                      // body bytes sent by dripping answers

private:
    void tunnel(QTcpSocket* client);
    void serve(QSslSocket* socket);

    QSslServer m_tls;
    QTcpServer m_proxy;
};

} // namespace vesk::test
