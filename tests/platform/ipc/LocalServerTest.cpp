#include "tests/platform/ipc/IpcFixture.h"

#include "platform/ipc/LocalServer.h"
#include "platform/ipc/PeerCredentials.h"

#include "shared/VeskError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform::ipc;
using vesk::test::testEndpoint;
using Refusal = LocalServer::Refusal;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&server, &LocalServer::refused, [this](Refusal why) { refusals.push_back(why); });
        // The main program's kinds; reload belongs to the widget host.
        server.handle<OpenRequest>([this](const OpenRequest& request) {
            seen.push_back(QStringLiteral("open ") + request.link);
            return Reply::success();
        });
        server.handle<ReopenRequest>([this](const ReopenRequest&) {
            seen.push_back(QStringLiteral("reopen"));
            return Reply::success();
        });
        server.handle<IntentRequest>([this](const IntentRequest& request) {
            seen.push_back(QStringLiteral("intent ") + request.name);
            if (request.name == u"EmptyTrashWidget")
                throw vesk::VeskError(QStringLiteral("One-click Empty Trash is off."));
            return Reply::success();
        });
        ASSERT_EQ(server.listen(), LocalServer::Start::listening) << server.errorString().toStdString();
    }

    platform::clock::ManualClock clock;
    LocalServer server{testEndpoint(), clock};
    LocalClient client{testEndpoint(), clock};
    std::vector<Refusal> refusals;
    std::vector<QString> seen;
};

TEST_F(Server, AnswersEachKindItRegistered)
{
    EXPECT_EQ(
        vesk::test::deliver(client, vesk::encode(OpenRequest{QStringLiteral("telvar-vesk://open/network")}))->reply,
        Reply::success());
    EXPECT_EQ(vesk::test::deliver(client, vesk::encode(ReopenRequest{}))->reply, Reply::success());
    const IntentRequest emptyTrash{QStringLiteral("EmptyTrashWidget")};
    EXPECT_EQ(vesk::test::deliver(client, vesk::encode(emptyTrash)),
        (Delivery{Delivery::Status::answered, Reply::failure(QStringLiteral("One-click Empty Trash is off."))}))
        << "a handler's error becomes the reply";

    // The blocking form, from another thread while the server's thread serves.
    std::optional<Delivery> blocking;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { blocking = client.send(IntentRequest{QStringLiteral("ScanCacheWidget")}); }));
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 5000));
    EXPECT_EQ(blocking, (Delivery{Delivery::Status::answered, Reply::success()}));

    EXPECT_EQ(seen,
        (std::vector<QString>{QStringLiteral("open telvar-vesk://open/network"), QStringLiteral("reopen"),
            QStringLiteral("intent EmptyTrashWidget"), QStringLiteral("intent ScanCacheWidget")}));
    EXPECT_TRUE(refusals.empty());
}

TEST_F(Server, TheWidgetHostAnswersReload)
{
    LocalServer host(testEndpoint(QStringLiteral("gr.marovin.vesk.widget")), clock);
    std::vector<QString> reloaded;
    host.handle<ReloadRequest>([&](const ReloadRequest& request) {
        reloaded = request.kinds;
        return Reply::success();
    });
    ASSERT_EQ(host.listen(), LocalServer::Start::listening);
    const LocalClient toHost(host.endpoint(), clock);
    EXPECT_EQ(vesk::test::deliver(toHost,
                  vesk::encode(ReloadRequest{{QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}}))
                  ->reply,
        Reply::success());
    EXPECT_EQ(reloaded, (std::vector<QString>{QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}));
}

TEST_F(Server, AHandlerMayAnswerLaterButOnlyOnce)
{
    LocalServer::Respond respond;
    server.handleLater<IntentRequest>(
        [&](const IntentRequest&, LocalServer::Respond later) { respond = std::move(later); });

    std::optional<Delivery> result;
    QObject context;
    client.sendAsync(
        IntentRequest{QStringLiteral("WidgetMusicIntent")}, &context, [&](Delivery delivery) { result = delivery; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(respond); }, 5000));
    clock.advance(10); // past the read time-out: that limit ends with the request
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);

    respond(Reply::failure(QStringLiteral("The player did not answer.")));
    respond(Reply::success());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result->reply, Reply::failure(QStringLiteral("The player did not answer.")));

    // An answer after the peer left goes nowhere.
    respond = nullptr;
    {
        vesk::test::RawPeer peer(testEndpoint());
        peer.write(frame(vesk::encode(IntentRequest{QStringLiteral("WidgetMusicIntent")})));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(respond); }, 5000));
    }
    QCoreApplication::processEvents();
    respond(Reply::success());
    EXPECT_TRUE(refusals.empty());
}

TEST_F(Server, RefusesAnythingElseAndClosesWithoutAnswer)
{
    const struct {
        const char* what;
        QByteArray bytes;
        Refusal refusal;
    } cases[] = {
        {"unknown kind", frame(R"({"kind":"launch"})"), Refusal::unknownKind},
        {"a kind of another program", frame(vesk::encode(ReloadRequest{{QStringLiteral("vesk.audio")}})),
            Refusal::unknownKind},
        {"not JSON", frame("{kind: open"), Refusal::malformed},
        {"not an object", frame(R"(["reopen"])"), Refusal::malformed},
        {"no text kind", frame(R"({"kind":3})"), Refusal::malformed},
        {"empty body", frame(""), Refusal::malformed},
        {"two messages", frame(R"({"kind":"reopen"})") + frame(R"({"kind":"reopen"})"), Refusal::malformed},
        {"link not text", frame(R"({"kind":"open","link":5})"), Refusal::wrongFields},
        {"arguments not an object", frame(R"({"kind":"intent","name":"ScanCacheWidget","args":[]})"),
            Refusal::wrongFields},
        {"oversize", QByteArray("\0\1\0\1", 4), Refusal::oversize},
    };
    for (const auto& c : cases) {
        refusals.clear();
        vesk::test::RawPeer peer(testEndpoint());
        peer.write(c.bytes);
        ASSERT_TRUE(peer.waitClosed()) << c.what;
        EXPECT_TRUE(peer.received.isEmpty()) << c.what;
        EXPECT_EQ(refusals, std::vector<Refusal>{c.refusal}) << c.what;
    }
    EXPECT_EQ(seen, std::vector<QString>{}) << "no handler saw a refused request";

    // Through the client, a refusal reads as a closed connection.
    const auto refused = vesk::test::deliver(client, R"({"kind":"launch"})");
    EXPECT_EQ(refused->status, Delivery::Status::failed);
    EXPECT_EQ(refused->reply.error,
        QStringLiteral("gr.marovin.vesk.tests closed the connection without answering; the request was refused."));
}

TEST_F(Server, CutsOffASlowSenderAtTheReadTimeOut)
{
    const QByteArray request = frame(vesk::encode(ReopenRequest{}));
    vesk::test::RawPeer peer(testEndpoint());
    peer.write(request.left(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0; }, 5000)) << "the server took the connection";
    clock.advance(1.9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(peer.connected());
    EXPECT_TRUE(refusals.empty());

    clock.advance(0.1);
    ASSERT_TRUE(peer.waitClosed());
    EXPECT_EQ(refusals, std::vector<Refusal>{Refusal::timedOut});
    EXPECT_TRUE(peer.received.isEmpty());
    EXPECT_TRUE(seen.empty());
}

TEST_F(Server, GivesAHandlerThatNeverAnswersADeadline)
{
    bool dispatched = false;
    server.handleLater<IntentRequest>([&](const IntentRequest&, const LocalServer::Respond&) { dispatched = true; });
    vesk::test::RawPeer peer(testEndpoint());
    peer.write(frame(vesk::encode(IntentRequest{QStringLiteral("WidgetMusicIntent")})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dispatched; }, 5000));
    clock.advance(29.9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(peer.connected());

    clock.advance(0.1);
    ASSERT_TRUE(peer.waitClosed());
    EXPECT_EQ(refusals, std::vector<Refusal>{Refusal::timedOut});
}

// Requests sent before their handlers exist wait while the server is held, and are answered once
// the hold ends; unheld, they would be refused as of an unknown kind.
TEST(ServerHold, RequestsSentWhileHeldAreServedWhenTheHoldEnds)
{
    platform::clock::ManualClock clock;
    LocalServer server{testEndpoint(), clock};
    std::vector<Refusal> refusals;
    QObject::connect(&server, &LocalServer::refused, [&](Refusal why) { refusals.push_back(why); });
    server.hold(true);
    ASSERT_EQ(server.listen(), LocalServer::Start::listening) << server.errorString().toStdString();

    const LocalClient client{testEndpoint(), clock};
    std::optional<Delivery> opened, reopened;
    QObject context;
    client.sendAsync(OpenRequest{QStringLiteral("telvar-vesk://open/network")}, &context,
        [&](Delivery delivery) { opened = delivery; });
    client.sendAsync(ReopenRequest{}, &context, [&](Delivery delivery) { reopened = delivery; });
    QTest::qWait(200);
    EXPECT_TRUE(refusals.empty());
    EXPECT_FALSE(opened);
    EXPECT_FALSE(reopened);

    std::vector<QString> seen;
    server.handle<OpenRequest>([&](const OpenRequest& request) {
        seen.push_back(request.link);
        return Reply::success();
    });
    server.handle<ReopenRequest>([&](const ReopenRequest&) {
        seen.push_back(QStringLiteral("reopen"));
        return Reply::success();
    });
    server.hold(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened && reopened; }, 5000));
    EXPECT_EQ(*opened, (Delivery{Delivery::Status::answered, Reply::success()}));
    EXPECT_EQ(*reopened, (Delivery{Delivery::Status::answered, Reply::success()}));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("reopen"), QStringLiteral("telvar-vesk://open/network")}));
    EXPECT_TRUE(refusals.empty());
}

TEST(ServerLimits, RefusesPeersPastTheCapAtOnce)
{
    vesk::test::ReopenServer served({.maxConnections = 3});
    ASSERT_EQ(served.server.listen(), LocalServer::Start::listening);
    std::vector<std::unique_ptr<vesk::test::RawPeer>> silent;
    for (int i = 0; i < 5; ++i)
        silent.push_back(std::make_unique<vesk::test::RawPeer>(testEndpoint()));
    const auto closed = [&] {
        return std::count_if(silent.begin(), silent.end(), [](const auto& peer) { return !peer->connected(); });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed() == 2; }, 5000));
    EXPECT_EQ(served.refusals, (std::vector<Refusal>{Refusal::busy, Refusal::busy}));

    // Once the silent ones are cut off, a request is served again.
    served.clock.advance(2);
    const LocalClient client(testEndpoint(), served.clock);
    EXPECT_EQ(vesk::test::deliver(client, vesk::encode(ReopenRequest{}))->reply, Reply::success());
    EXPECT_EQ(served.handled, 1);
}

TEST(ServerLimits, ListensAgainAfterRunningOutOfDescriptors)
{
    vesk::test::ReopenServer served;
    ASSERT_EQ(served.server.listen(), LocalServer::Start::listening);

    // Peers connect until no descriptor is left, so the server cannot accept them.
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    int highest = 0;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        highest = std::max(highest, fd.toInt());
    const rlimit low{static_cast<rlim_t>(highest + 16), saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(testEndpoint().socketPath());
    std::memcpy(address.sun_path, path.constData(), path.size());
    std::vector<int> peers;
    for (int fd; (fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) >= 0;) {
        peers.push_back(fd);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ASSERT_FALSE(peers.empty());
    // The first peer is cut off when the socket it waited on is closed.
    const auto cutOff = [&] {
        pollfd first{peers.front(), POLLIN, 0};
        return ::poll(&first, 1, 0) == 1;
    };
    EXPECT_TRUE(QTest::qWaitFor(cutOff, 5000));
    for (const int fd : peers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    const LocalClient client(testEndpoint(), served.clock);
    EXPECT_EQ(vesk::test::deliver(client, vesk::encode(ReopenRequest{}))->status, Delivery::Status::answered);
    EXPECT_EQ(served.handled, 1);
}

TEST(PeerCredentials, ComparesThePeersUserIdWithTheGivenOne)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(peerUser(pair[0]), ::geteuid());
    EXPECT_TRUE(peerIsUser(pair[0], ::geteuid()));
    EXPECT_FALSE(peerIsUser(pair[0], ::geteuid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);

    const int lonely = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(peerUser(lonely), std::nullopt) << "a socket without a peer";
    EXPECT_FALSE(peerIsUser(lonely, ::geteuid()));
    ::close(lonely);
    EXPECT_EQ(peerUser(-1), std::nullopt);
}

TEST(ServerPeers, RefusesAPeerThatIsNotTheServedUser)
{
    vesk::test::ReopenServer served(LocalServer::Options{.user = ::geteuid() + 1});
    ASSERT_EQ(served.server.listen(), LocalServer::Start::listening);

    vesk::test::RawPeer peer(testEndpoint());
    peer.write(frame(vesk::encode(ReopenRequest{})));
    ASSERT_TRUE(peer.waitClosed());
    EXPECT_EQ(served.refusals, std::vector<Refusal>{Refusal::anotherUser});
    EXPECT_TRUE(peer.received.isEmpty());
    EXPECT_EQ(served.handled, 0);
}

TEST(ServerPeers, RefusesAProcessOfAnotherUser)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to start a process as nobody";

    vesk::test::ReopenServer served;
    ASSERT_EQ(served.server.listen(), LocalServer::Start::listening);
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral(VESK_IPC_PEER),
        {QStringLiteral("send-as"), QString::number(nobody->pw_uid), QString::number(nobody->pw_gid),
            testEndpoint().socketPath()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(peer.exitCode(), 0) << "0: closed without an answer, 2: answered, 3: could not connect";
    EXPECT_EQ(served.refusals, std::vector<Refusal>{Refusal::anotherUser});
    EXPECT_EQ(served.handled, 0);
}

TEST(ServerFolder, IsMadePrivateWithAUserOnlySocket)
{
    const mode_t saved = ::umask(0);
    platform::clock::ManualClock clock;
    LocalServer server(testEndpoint(), clock);
    const auto started = server.listen();
    ::umask(saved);
    ASSERT_EQ(started, LocalServer::Start::listening) << server.errorString().toStdString();

    const Endpoint endpoint = testEndpoint();
    EXPECT_EQ(endpoint.socketPath(),
        vesk::test::TestEnvironment::current().runtimeDir()
            + QStringLiteral("/TESTGROUP.gr.marovin.vesk/gr.marovin.vesk.tests.sock"));
    EXPECT_EQ(modeOf(endpoint.folder()), static_cast<mode_t>(S_IFDIR | 0700));
    const mode_t socket = modeOf(endpoint.socketPath());
    EXPECT_TRUE(S_ISSOCK(socket));
    EXPECT_EQ(socket & 077, 0u) << "no access for group or others";
}

TEST(ServerFolder, RefusesToStartWithoutASafeFolder)
{
    const QString runtime = vesk::test::TestEnvironment::current().runtimeDir();
    const Endpoint endpoint = testEndpoint();
    const auto make = [&](mode_t mode) {
        QDir().mkpath(endpoint.folder());
        ::chmod(QFile::encodeName(endpoint.folder()).constData(), mode);
    };
    const auto clear = [&] {
        QFile::remove(endpoint.folder());
        QDir(endpoint.folder()).removeRecursively();
    };
    const struct {
        const char* what;
        std::function<Endpoint()> arrange;
        QString error;
    } cases[] = {
        {"no runtime folder set",
            [&] {
                return Endpoint{QString(), endpoint.groupID, endpoint.bundleID};
            },
            QStringLiteral("XDG_RUNTIME_DIR is not set.")},
        {"runtime folder missing",
            [&] {
                return Endpoint{runtime + QStringLiteral("/gone"), endpoint.groupID, endpoint.bundleID};
            },
            QStringLiteral("The runtime folder %1/gone does not exist.").arg(runtime)},
        {"open to others",
            [&] {
                make(0755);
                return endpoint;
            },
            QStringLiteral("The folder %1 is open to other users (mode 755); it must be 0700.").arg(endpoint.folder())},
        {"readable by the group",
            [&] {
                make(0740);
                return endpoint;
            },
            QStringLiteral("The folder %1 is open to other users (mode 740); it must be 0700.").arg(endpoint.folder())},
        {"a link to a private folder",
            [&] {
                const QString real = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("elsewhere"));
                ::chmod(QFile::encodeName(real).constData(), 0700);
                QFile::link(real, endpoint.folder());
                return endpoint;
            },
            QStringLiteral("%1 is not a folder.").arg(endpoint.folder())},
        {"a file",
            [&] {
                QFile(endpoint.folder()).open(QIODevice::WriteOnly);
                return endpoint;
            },
            QStringLiteral("%1 is not a folder.").arg(endpoint.folder())},
    };
    for (const auto& c : cases) {
        clear();
        platform::clock::ManualClock clock;
        LocalServer server(c.arrange(), clock);
        EXPECT_EQ(server.listen(), LocalServer::Start::failed) << c.what;
        EXPECT_EQ(server.errorString(), c.error) << c.what;
        EXPECT_FALSE(QFileInfo::exists(endpoint.socketPath())) << c.what;
    }

    if (const passwd* nobody = ::getpwnam("nobody"); ::geteuid() == 0 && nobody) {
        clear();
        make(0700);
        ASSERT_EQ(::chown(QFile::encodeName(endpoint.folder()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        platform::clock::ManualClock clock;
        LocalServer server(endpoint, clock);
        EXPECT_EQ(server.listen(), LocalServer::Start::failed);
        EXPECT_EQ(
            server.errorString(), QStringLiteral("The folder %1 belongs to another user.").arg(endpoint.folder()));
    }
}

TEST(ServerInstances, ReplacesASocketLeftByAProgramThatIsGone)
{
    const Endpoint endpoint = testEndpoint();
    QDir().mkpath(endpoint.folder());
    ::chmod(QFile::encodeName(endpoint.folder()).constData(), 0700);
    // What a crashed program leaves: a bound socket file nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(endpoint.socketPath()).constData(), sizeof address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(S_ISSOCK(modeOf(endpoint.socketPath())));

    vesk::test::ReopenServer served;
    const LocalClient client(endpoint, served.clock);
    EXPECT_EQ(vesk::test::deliver(client, vesk::encode(ReopenRequest{}))->status, Delivery::Status::noServer);
    ASSERT_EQ(served.server.listen(), LocalServer::Start::listening) << served.server.errorString().toStdString();
    EXPECT_EQ(vesk::test::deliver(client, vesk::encode(ReopenRequest{})),
        (Delivery{Delivery::Status::answered, Reply::success()}));
}

TEST(ServerInstances, ASecondInstanceIsToldToHandOver)
{
    auto first = std::make_unique<vesk::test::ReopenServer>();
    ASSERT_EQ(first->server.listen(), LocalServer::Start::listening);

    platform::clock::ManualClock clock;
    const Endpoint endpoint = testEndpoint();
    LocalServer second(endpoint, clock);
    EXPECT_EQ(second.listen(), LocalServer::Start::anotherInstance);
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(vesk::test::deliver(LocalClient(endpoint, clock), vesk::encode(ReopenRequest{}))->reply, Reply::success())
        << "the first still answers";

    first.reset();
    EXPECT_FALSE(QFileInfo::exists(endpoint.socketPath())) << "a program that quits takes its socket away";
    EXPECT_EQ(second.listen(), LocalServer::Start::listening) << second.errorString().toStdString();
}
