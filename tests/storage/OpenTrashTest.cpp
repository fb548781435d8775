// The Trash action opens the Trash where the file manager shows it.
#include "app/storage/CacheCleanup.h"

#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/workspace/Workspace.h"
#include "tests/support/OpenedLinks.h"
#include "tests/support/TestEnvironment.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(CacheCleanup, OpenTrashShowsTheTrashFolderWithoutATrashHandler)
{
    if (platform::workspace::handlesScheme(QStringLiteral("trash")))
        GTEST_SKIP() << "this desktop has a handler for trash:/// links";
    const auto& environment = test::TestEnvironment::current();
    auto defaults = platform::defaults::Defaults::isolated(environment.makeFolder(QStringLiteral("defaults")));
    platform::widgets::SimulatedWidgetCenter widgets;
    platform::clock::ManualClock clock;
    const QString trash = environment.makeFolder(QStringLiteral("trash-home"));
    platform::executor::QueuedExecutor executor;
    CacheCleanup cleanup(*defaults, widgets, clock, executor, nullptr, platform::files::HomeTrash(trash));

    test::OpenedLinks opened({QStringLiteral("file"), QStringLiteral("trash")});
    cleanup.openTrash();
    EXPECT_EQ(opened.links, QList<QUrl>{QUrl::fromLocalFile(trash + QStringLiteral("/files"))});
    EXPECT_FALSE(cleanup.notice().has_value());
}

} // namespace
} // namespace vesk
