// The event sounds: libcanberra is a module loaded on the first sound, so making the sounds maps none
// of it, and a missing module plays nothing and says why once.
#include "platform/sounds/ModuleSounds.h"

#include "platform/services/Services.h"
#include "platform/sounds/module/SoundsModule.h"

#include "tests/support/ExpectedWarnings.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::sounds::Event;

const Event complete{QStringLiteral("complete"), QStringLiteral("Timer finished"), QStringLiteral("event")};

// First in this program: nothing before it may have loaded the module.
TEST(ModuleSounds, MakingTheSoundsMapsNoCanberraItsFirstSoundLoadsIt)
{
    ASSERT_TRUE(mapped("libQt6Core")) << "the maps list the program's libraries";
    ASSERT_FALSE(mapped("libcanberra")) << "this program links libcanberra itself";
    const auto sounds = platform::sounds::makeSounds(platform::Services{QString()}, QStringLiteral("Tallowmere"));
    EXPECT_FALSE(mapped("libcanberra"));
    EXPECT_FALSE(mapped(platform::sounds::module::fileName));

    // No sound server answers here (and none is started for us): the sound is lost, the module is in.
    qputenv("PULSE_SERVER",
        "unix:" + QFile::encodeName(TestEnvironment::current().makeFolder(QStringLiteral("pulse"))) + "/native");
    sounds->play(complete);
    EXPECT_TRUE(mapped(platform::sounds::module::fileName));
    EXPECT_TRUE(mapped("libcanberra"));
}

TEST(ModuleSounds, WithoutTheModuleNothingPlaysAndItSaysWhyOnce)
{
    ExpectedWarnings warnings("vesk.platform.sounds");
    platform::sounds::ModuleSounds sounds(QStringLiteral("Tallowmere"), "libtallowmere-no-such-sounds.so");
    sounds.play(complete);
    sounds.play(complete);
    EXPECT_EQ(warnings.count(), 1);
}

} // namespace
} // namespace vesk::test
