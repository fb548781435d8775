// A second process for the socket tests.
//   serve <bundle id> [arguments...]   a stand-in main program: answers reopen and open (printing
//                                      the link), ok only when started with the no-dashboard marker
//   send-as <uid> <gid> <socket path>  drops to that user (keeping only the right to reach the
//                                      private folder) and sends a reopen; exits 0 when the
//                                      connection is closed without an answer, 2 when answered
#include "platform/clock/SystemClock.h"
#include "platform/ipc/LocalServer.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/services/UnixSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform::ipc;

namespace {

int serve(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool marked = app.arguments().contains(QString::fromLatin1(withoutDashboardArgument));
    platform::clock::SystemClock clock;
    LocalServer server(Endpoint::forProgram(QString::fromLocal8Bit(argv[2])), clock);
    server.handle<ReopenRequest>([marked](const ReopenRequest&) {
        return marked ? Reply::success() : Reply::failure(QStringLiteral("started without the marker"));
    });
    // A link to open is printed, one a line, for the test to read.
    server.handle<OpenRequest>([marked](const OpenRequest& request) {
        if (!marked)
            return Reply::failure(QStringLiteral("started without the marker"));
        std::printf("opened %s\n", qPrintable(request.link));
        std::fflush(stdout);
        return Reply::success();
    });
    if (server.listen() != LocalServer::Start::listening) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    platform::UnixSignals quit({SIGTERM, SIGINT}, [](int) { QCoreApplication::quit(); });
    // Never outlives a test that forgot it.
    QTimer::singleShot(60'000, &app, &QCoreApplication::quit);
    return app.exec();
}

bool dropTo(uid_t uid, gid_t gid)
{
    if (::prctl(PR_SET_KEEPCAPS, 1) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
    return ::syscall(SYS_capset, &header, data) == 0 && ::getuid() == uid && ::geteuid() == uid;
}

int sendAs(char** argv)
{
    if (!dropTo(static_cast<uid_t>(std::atol(argv[2])), static_cast<gid_t>(std::atol(argv[3])))) {
        std::perror("dropping privileges");
        return 1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[4], sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connecting");
        return 3;
    }
    const QByteArray request = frame(R"({"kind":"reopen"})");
    if (::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) < 0) {
        // Refused before the request went out.
        return errno == EPIPE || errno == ECONNRESET ? 0 : 1;
    }
    char answer[64];
    const ssize_t got = ::recv(fd, answer, sizeof answer, 0);
    if (got > 0)
        return 2;
    return got == 0 || errno == ECONNRESET ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "serve") == 0)
        return serve(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "send-as") == 0)
        return sendAs(argv);
    std::fprintf(stderr, "usage: %s serve <bundle id> | send-as <uid> <gid> <socket path>\n", argv[0]);
    return 64;
}
