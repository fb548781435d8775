/*
 * Checks that widget reload requests travel from HostWidgetCenter over a local socket to a server
 * listening at the same endpoint. The server's handler records the kinds of each request, and a
 * request made before the server listens is lost, not kept for later.
 */
#include "platform/widgets/HostWidgetCenter.h"

#include "platform/clock/ManualClock.h"
#include "platform/ipc/LocalServer.h"

#include "tests/support/TestEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

// Server and center must be given equal endpoints, or the requests would find no listener.
ipc::Endpoint hostEndpoint()
{
    return ipc::Endpoint{vesk::test::TestEnvironment::current().runtimeDir(),
        QStringLiteral("TESTGROUP.gr.marovin.vesk"), QStringLiteral("gr.marovin.vesk.widget")};
}

} // namespace

TEST(HostWidgetCenter, SendsEachReloadToTheHostsSocket)
{
    clock::ManualClock clock;
    ipc::LocalServer host(hostEndpoint(), clock);
    std::vector<std::vector<QString>> reloaded;
    host.handle<ipc::ReloadRequest>([&](const ipc::ReloadRequest& request) {
        reloaded.push_back(request.kinds);
        return ipc::Reply::success();
    });
    widgets::HostWidgetCenter center(hostEndpoint(), clock);
    center.reloadTimelines(QStringLiteral("vesk.audio")); // no host yet: nothing to send to

    ASSERT_EQ(host.listen(), ipc::LocalServer::Start::listening) << host.errorString().toStdString();
    center.reloadTimelines(QStringLiteral("vesk.power"));
    center.reloadAllTimelines();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded.size() == 2; }, 5000));
    std::sort(reloaded.begin(), reloaded.end()); // each goes on its own connection
    // Reloading all timelines arrives as an empty list of kinds, which sorts before the list
    // holding vesk.power. The earlier vesk.audio is absent.
    EXPECT_EQ(reloaded, (std::vector<std::vector<QString>>{{}, {QStringLiteral("vesk.power")}}));
}
