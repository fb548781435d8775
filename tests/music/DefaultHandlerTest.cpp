#include "platform/players/linux/DefaultHandler.h"

#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace platform::players {
namespace {

// GIO reads the XDG folders once per process, so this is the only test here that asks it for a
// default handler.
TEST(DefaultHandler, TheKeptAnswerFollowsEachChangeOfTheDesktopsChoice)
{
    const auto& environment = vesk::test::TestEnvironment::current();
    const QString applications = environment.dataHome() + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    ASSERT_TRUE(QDir().mkpath(environment.configHome()));
    for (const char* name : {"tallowmere-first", "tallowmere-second"}) {
        const QString path = applications + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".desktop");
        ASSERT_TRUE(vesk::test::writeFixture(
            path, "[Desktop Entry]\nType=Application\nName=Player\nExec=/bin/true %U\nMimeType=audio/x-tallowmere;\n"));
    }
    const QString choices = environment.configHome() + QStringLiteral("/mimeapps.list");
    const auto choose = [&](const QByteArray& id) {
        ASSERT_TRUE(vesk::test::writeFixture(choices, "[Default Applications]\naudio/x-tallowmere=" + id + "\n"));
    };
    const QStringList types{QStringLiteral("audio/x-tallowmere-none"), QStringLiteral("audio/x-tallowmere")};
    choose("tallowmere-first.desktop");
    EXPECT_EQ(defaultHandlerEntry(types), QStringLiteral("tallowmere-first"));
    EXPECT_EQ(defaultHandlerEntry(types), QStringLiteral("tallowmere-first"));

    // GIO reports the rewritten file on the event loop; the kept answer goes with it.
    choose("tallowmere-second.desktop");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return defaultHandlerEntry(types) == QStringLiteral("tallowmere-second"); }, 10000));

    // The chosen entry removed: the answer does not outlive it.
    ASSERT_TRUE(QFile::remove(applications + QStringLiteral("/tallowmere-second.desktop")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return defaultHandlerEntry(types) != QStringLiteral("tallowmere-second"); }, 10000));
    EXPECT_EQ(defaultHandlerEntry({QStringLiteral("audio/x-tallowmere-unknown")}), QString());
}

} // namespace
} // namespace platform::players
