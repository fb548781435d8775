// The desktop player's controller bound to the model, following the store the helper writes.
#include "tests/shell/model/ModelFixture.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "platform/screens/SimulatedScreens.h"

#include <QTest>

using namespace vesk;
using vesk::test::ModelFixture;

using DesktopPlayer = ModelFixture;

TEST_F(DesktopPlayer, TheInstalledControllerFollowsWhatTheHelperWrites)
{
    ASSERT_TRUE(store.write(true, DesktopMusicStore::Key::enabled));
    platform::screens::SimulatedScreens screens(*defaults);
    DesktopMusicController controller(
        DesktopMusicController::Platform{store, clock, *defaults, screens, nullptr, nullptr, false});
    controller.install(make());
    EXPECT_TRUE(controller.enabled()) << "the stored keys are applied at installation";

    // The helper's hide control switches the player off.
    const DesktopMusicStore helper(VeskSnapshot::file());
    ASSERT_TRUE(helper.write(false, DesktopMusicStore::Key::enabled));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.enabled(); }, 5000));

    VeskModel other(VeskModel::Platform{clock, executor, *defaults, hardware, power, performance, network, volumes,
        widgets, store, VeskSnapshot::groupID(), false});
    controller.install(other); // the first binding stays
    ASSERT_TRUE(helper.write(true, DesktopMusicStore::Key::enabled));
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.enabled(); }, 5000));
}
