// Cover downloads through the test's own https server, reached by a CONNECT proxy of the test so
// that addresses keep their host and port 443. The server's certificate is trusted only by the
// test's manager.
#include "app/music/SpotifyArtwork.h"
#include "platform/executor/QueuedExecutor.h"
#include "tests/music/PlayerFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace vesk {
namespace {

// A manager that trusts the test's certificate and nothing else.
class TrustingManager final : public QNetworkAccessManager {
public:
    explicit TrustingManager(QList<QSslCertificate> trusted) : m_trusted(std::move(trusted)) {}

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request(original);
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.setCaCertificates(m_trusted);
        request.setSslConfiguration(ssl);
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    QList<QSslCertificate> m_trusted;
};

struct Answer {
    QByteArray head; // status line and headers, without the blank line
    QByteArray body;
};

class ArtworkServer {
public:
    bool start(const QString& folder)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=i.scdn.co", "-addext",
                "subjectAltName=DNS:i.scdn.co,DNS:*.scdn.co,DNS:evil.example", "-keyout", folder + "/key.pem", "-out",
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
        QObject::connect(&m_tls, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(m_tls.nextPendingConnection()))
                serve(socket);
        });
        QObject::connect(&m_proxy, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_proxy.nextPendingConnection())
                tunnel(socket);
        });
        return m_tls.listen(QHostAddress::LocalHost) && m_proxy.listen(QHostAddress::LocalHost);
    }

    quint16 proxyPort() const { return m_proxy.serverPort(); }

    QSslCertificate certificate;
    std::map<QByteArray, Answer> answers; // by path
    QList<QByteArray> requests;           // request heads, in order
    QList<QByteArray> fetched;            // "host path" of each request, in order

private:
    void tunnel(QTcpSocket* client)
    {
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
            if (client->property("upstream").isValid())
                return;
            const QByteArray head = client->peek(4096);
            if (!head.contains("\r\n\r\n"))
                return;
            client->read(head.indexOf("\r\n\r\n") + 4);
            if (head.contains("CONNECT down.scdn.co")) { // a host that cannot be reached
                client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            auto* upstream = new QTcpSocket(client);
            client->setProperty("upstream", true);
            QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                QObject::connect(client, &QTcpSocket::readyRead, upstream,
                    [client, upstream] { upstream->write(client->readAll()); });
                QObject::connect(upstream, &QTcpSocket::readyRead, client,
                    [client, upstream] { client->write(upstream->readAll()); });
                if (client->bytesAvailable())
                    upstream->write(client->readAll());
            });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            QObject::connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
            upstream->connectToHost(QHostAddress::LocalHost, m_tls.serverPort());
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    void serve(QSslSocket* socket)
    {
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            const QByteArray head = socket->peek(8192);
            if (!head.contains("\r\n\r\n"))
                return;
            socket->read(head.indexOf("\r\n\r\n") + 4);
            requests << head.left(head.indexOf("\r\n\r\n"));
            const QByteArray path = head.split(' ').value(1);
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("host:"))
                    fetched << line.mid(5).trimmed().replace(":443", "") + " " + path;
            const auto it = answers.find(path);
            const Answer answer =
                it == answers.end() ? Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}} : it->second;
            socket->write(answer.head + "\r\nConnection: close\r\n\r\n" + answer.body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer m_tls;
    QTcpServer m_proxy;
};

Answer ok(const QByteArray& body, bool announced = true)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nSet-Cookie: seen=1";
    if (announced)
        head += "\r\nContent-Length: " + QByteArray::number(body.size());
    return {head, body};
}

class SpotifyArtworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            GTEST_SKIP() << "no TLS or no openssl";
        ASSERT_TRUE(server.start(test::TestEnvironment::current().makeFolder(QStringLiteral("tls"))));
        network = std::make_unique<TrustingManager>(QList<QSslCertificate>{server.certificate});
        network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.proxyPort()));
    }

    std::optional<SpotifyArtwork::Result> load(const QString& url)
    {
        std::optional<SpotifyArtwork::Result> result;
        SpotifyArtwork::load(QUrl(url), *network, executor, [&](SpotifyArtwork::Result r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                executor.drain();
                return result.has_value();
            },
            15000))
            << url.toStdString();
        return result;
    }

    ArtworkServer server;
    std::unique_ptr<TrustingManager> network;
    platform::executor::QueuedExecutor executor;
};

TEST_F(SpotifyArtworkTest, DownloadsOnlyWhatTheRulesAllow)
{
    const QByteArray cover = test::solidJpeg(1000);
    QByteArray tooLong = cover;
    tooLong.append(QByteArray(4'194'305 - cover.size(), '\0'));
    QByteArray atTheCap = cover;
    atTheCap.append(QByteArray(4'194'304 - cover.size(), '\0'));
    server.answers = {
        {"/cover.jpg", ok(cover)},
        {"/unannounced.jpg", ok(cover, false)},
        {"/at-the-cap.jpg", ok(atTheCap, false)},
        {"/too-long.jpg", ok(tooLong, false)},
        {"/announced-huge.jpg", {"HTTP/1.1 200 OK\r\nContent-Length: 5000000", {}}},
        {"/text", ok("this is not an image")},
        {"/hop", {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: https://mosaic.scdn.co/cover.jpg", {}}},
        {"/away", {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: https://evil.example/cover.jpg", {}}},
        {"/plain", {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: http://i.scdn.co/cover.jpg", {}}},
    };
    struct Case {
        const char* url;
        bool cover;
        QList<QByteArray> fetched; // what the server was asked for
    };
    const Case cases[] = {
        {"https://i.scdn.co/cover.jpg", true, {"i.scdn.co /cover.jpg"}},
        {"https://I.SCDN.CO:443/unannounced.jpg", true, {"i.scdn.co /unannounced.jpg"}},
        {"https://i.scdn.co/at-the-cap.jpg", true, {"i.scdn.co /at-the-cap.jpg"}},
        {"https://i.scdn.co/too-long.jpg", false, {"i.scdn.co /too-long.jpg"}},
        {"https://i.scdn.co/announced-huge.jpg", false, {"i.scdn.co /announced-huge.jpg"}},
        {"https://i.scdn.co/missing.jpg", false, {"i.scdn.co /missing.jpg"}},
        {"https://i.scdn.co/text", false, {"i.scdn.co /text"}},
        {"https://i.scdn.co/hop", true, {"i.scdn.co /hop", "mosaic.scdn.co /cover.jpg"}},
        {"https://i.scdn.co/away", false, {"i.scdn.co /away"}},
        {"https://i.scdn.co/plain", false, {"i.scdn.co /plain"}},
        {"http://i.scdn.co/cover.jpg", false, {}},
        {"https://evil.example/cover.jpg", false, {}},
    };
    for (const auto& c : cases) {
        server.fetched.clear();
        const auto result = load(QString::fromLatin1(c.url));
        ASSERT_TRUE(result) << c.url;
        EXPECT_FALSE(result->error) << c.url << " " << result->error.value_or("").toStdString();
        EXPECT_EQ(result->cover.has_value(), c.cover) << c.url;
        if (result->cover) {
            EXPECT_LE(result->cover->size(), 131'072);
            EXPECT_EQ(QImage::fromData(*result->cover).width(), 768) << c.url;
        }
        EXPECT_EQ(server.fetched, c.fetched) << c.url;
    }
    // A host that cannot be reached is the transport's error.
    const auto down = load(QStringLiteral("https://down.scdn.co/cover.jpg"));
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->error);
    EXPECT_FALSE(down->cover);

    // The cookie the server set was never sent back.
    for (const QByteArray& request : std::as_const(server.requests))
        EXPECT_FALSE(request.toLower().contains("\r\ncookie:")) << request.toStdString();
    EXPECT_GT(server.requests.size(), 8);
}

TEST(SpotifyArtworkHosts, AcceptsOnlyHttpsOnTheImageHosts)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://i.scdn.co/image/1", true},
        {"https://I.SCDN.CO/image/1", true},
        {"https://scdn.co/x", true},
        {"https://a.b.spotifycdn.com/x", true},
        {"https://spotify.com:443/x", true},
        {"http://i.scdn.co/image/1", false},
        {"https://i.scdn.co:8443/image/1", false},
        {"https://user@i.scdn.co/image/1", false},
        {"https://user:pw@i.scdn.co/image/1", false},
        {"https://evilscdn.co/x", false},
        {"https://scdn.co.evil.example/x", false},
        {"https:///x", false},
        {"file:///i.scdn.co/x", false},
    };
    for (const auto& [url, accepted] : cases)
        EXPECT_EQ(SpotifyArtwork::accepts(QUrl(QString::fromLatin1(url))), accepted) << url;
}

} // namespace
} // namespace vesk
