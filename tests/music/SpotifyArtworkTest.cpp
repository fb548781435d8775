// Cover downloads through the test's own https server, reached by a CONNECT proxy of the test so
// that addresses keep their host and port 443. The server's certificate is trusted only by the
// test's manager.
#include "app/music/SpotifyArtwork.h"
#include "platform/executor/QueuedExecutor.h"
#include "tests/music/PlayerFiles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TlsServer.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Answer;
using test::TlsServer;
using test::TrustingManager;

// The body is labelled image/jpeg whatever it holds, so the plain text served at /text has to be
// refused for its content and not for its type.
Answer ok(const QByteArray& body, bool announced = true)
{
    return test::ok(body, "image/jpeg", announced);
}

class SpotifyArtworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TlsServer::available())
            GTEST_SKIP() << "no TLS or no openssl";
        // The certificate also covers evil.example, so a refusal of that host cannot come from a
        // failed TLS handshake. The wildcard covers mosaic.scdn.co and down.scdn.co.
        ASSERT_TRUE(server.start(test::TestEnvironment::current().makeFolder(QStringLiteral("tls")),
            {QStringLiteral("i.scdn.co"), QStringLiteral("*.scdn.co"), QStringLiteral("evil.example")}));
        server.unreachable = {"down.scdn.co"};
        network = server.manager();
    }

    // Waits for the callback by running the event loop for the network and draining the executor
    // for the queued work; neither alone would bring the result. It is empty if nothing arrives
    // within 15 seconds.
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

    // The server is declared first and so outlives the network manager that talks to it.
    TlsServer server;
    std::unique_ptr<TrustingManager> network;
    platform::executor::QueuedExecutor executor;
};

TEST_F(SpotifyArtworkTest, DownloadsOnlyWhatTheRulesAllow)
{
    const QByteArray cover = test::solidJpeg(1000);
    QByteArray tooLong = cover;
    // Zeros after the end of the JPEG leave it decodable, so size alone decides: 4,194,304 bytes,
    // or 4 MiB, are accepted and one byte more is not.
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
    // A refusal gives neither cover nor error. The fetched list shows when it happened: a
    // forbidden first address is never requested, and a forbidden redirect stops after the request
    // that led to it. The host in capitals is logged in lower case, as QUrl normalises it.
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
        // Only the fetched list starts afresh for each case; the raw requests pile up for the
        // cookie check at the end.
        server.fetched.clear();
        const auto result = load(QString::fromLatin1(c.url));
        ASSERT_TRUE(result) << c.url;
        EXPECT_FALSE(result->error) << c.url << " " << result->error.value_or("").toStdString();
        EXPECT_EQ(result->cover.has_value(), c.cover) << c.url;
        if (result->cover) {
            // The cover handed back is not the download itself: the image made by solidJpeg(1000)
            // has to come out 768 pixels wide and within 131,072 bytes, or 128 KiB.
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
    // Keeps the cookie loop from passing on an empty list. The cases alone account for 11
    // requests: nine that ask once and one redirect that asks twice.
    EXPECT_GT(server.requests.size(), 8);
}

TEST(SpotifyArtworkHosts, AcceptsOnlyHttpsOnTheImageHosts)
{
    // A host matches by whole labels: scdn.co and names ending in .scdn.co pass, while evilscdn.co
    // and scdn.co.evil.example merely contain the text. Port 443 may be written out, but another
    // port, a user name or an empty host is refused.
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
