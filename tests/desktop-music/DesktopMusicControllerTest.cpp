#include "app/desktop-music/DesktopMusicController.h"

#include "shared/VeskSnapshot.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;
using Key = DesktopMusicStore::Key;

TEST(DesktopMusicController, TheSwitchIsWrittenThroughTheStore)
{
    DesktopMusicStore store(VeskSnapshot::file());
    DesktopMusicController controller(store);
    QSignalSpy changed(&controller, &DesktopMusicController::enabledChanged);
    controller.setEnabled(true);
    EXPECT_TRUE(controller.enabled());
    EXPECT_EQ(store.read<bool>(Key::enabled), true);
    EXPECT_EQ(controller.issue(), std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    controller.setEnabled(true);
    EXPECT_EQ(changed.count(), 1);
}

TEST(DesktopMusicController, AFailedWriteKeepsTheSwitchAndSaysSo)
{
    DesktopMusicStore unavailable(std::nullopt);
    DesktopMusicController controller(unavailable);
    controller.setEnabled(true);
    EXPECT_FALSE(controller.enabled());
    EXPECT_EQ(controller.issue(), QStringLiteral("Live Music settings couldn’t be saved."));
}
