// The launcher's Trash action: when the Trash cannot be opened, the notch says where to look, as
// the launcher has closed by then.
#include "app/notch/NotchGlances.h"
#include "app/storage/CacheCleanup.h"
#include "app/tools/launcher/LauncherActions.h"
#include "platform/power/SimulatedKeepAwake.h"
#include "platform/screens/SimulatedColorSampler.h"

#include "tests/notch/PanelFixture.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

class LauncherTrash : public PanelFixture {};

TEST_F(LauncherTrash, ATrashThatDoesNotOpenIsNoticedInTheNotch)
{
    installPanel();
    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;
    LauncherActions actions(*model, keepAwake, sampler);
    // This model has no workspace, so nothing can open the Trash.
    actions.run(LauncherAction::trash, panel.get());
    const auto& glance = panel->glances().glance();
    ASSERT_TRUE(glance.has_value());
    const auto* notice = glance->as<Glance::Notice>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->symbol, QStringLiteral("trash"));
    EXPECT_EQ(notice->text, CacheCleanup::openTrashRefused);
    EXPECT_EQ(model->cacheCleanup().notice(), CacheCleanup::openTrashRefused);
}

} // namespace
} // namespace vesk::test
