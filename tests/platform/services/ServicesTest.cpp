/*
 * Checks how the simulate setting is read, first from a string and then from the process
 * environment. A string is split into area names and asked about area by area; a name that is no
 * area makes the constructor throw UnknownArea. The environment test goes through the static
 * functions, and environmentIsValid reports the bad name as false instead of throwing.
 */
#include "platform/services/Services.h"

#include <gtest/gtest.h>

using platform::Area;
using platform::Services;

TEST(Services, OnlyNamedAreasAreSimulated)
{
    const struct {
        const char* setting;
        bool audio;
        bool power;
    } cases[] = {
        {"", false, false},
        {"audio", true, false},
        {"audio,power", true, true},
        {" Audio  network ", true, false},
        {",audio,\tpower,,", true, true},
        {"all", true, true},
    };
    for (const auto& c : cases) {
        const Services services{QString::fromLatin1(c.setting)};
        EXPECT_EQ(services.simulates(Area::audio), c.audio) << c.setting;
        EXPECT_EQ(services.simulates(Area::power), c.power) << c.setting;
    }
}

TEST(Services, AnUnknownAreaIsRefusedByName)
{
    // In the second and third cases a valid name comes first, so the error must name the entry
    // that failed and not the whole setting.
    const std::pair<const char*, const char*> cases[] = {
        {"audiox", "audiox"}, {"audio, powr", "powr"}, {"all wifi", "wifi"}};
    for (const auto& [setting, unknown] : cases) {
        try {
            Services{QString::fromLatin1(setting)};
            ADD_FAILURE() << setting << " was accepted";
        } catch (const Services::UnknownArea& error) {
            const QString message = QString::fromStdString(error.what());
            EXPECT_TRUE(message.startsWith(
                QStringLiteral("TALLOWMERE_SIMULATE names “%1”, which is no area.").arg(QString::fromLatin1(unknown))))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("appearance, audio, bluetooth, calendar")))
                << message.toStdString();
        }
    }
    EXPECT_EQ(platform::areaName(Area::updates), QStringLiteral("updates"));
}

TEST(Services, TheEnvironmentChoosesAndNothingElse)
{
    qunsetenv("TALLOWMERE_SIMULATE");
    EXPECT_FALSE(Services::fromEnvironment().simulates(Area::audio));
    qputenv("TALLOWMERE_SIMULATE", "power");
    EXPECT_TRUE(Services::fromEnvironment().simulates(Area::power));
    EXPECT_FALSE(Services::fromEnvironment().simulates(Area::audio));
    EXPECT_TRUE(Services::environmentIsValid());
    qputenv("TALLOWMERE_SIMULATE", "pwer");
    EXPECT_FALSE(Services::environmentIsValid());
    // The variable belongs to the whole process, so the invalid value must not stay behind for
    // tests that run later.
    qunsetenv("TALLOWMERE_SIMULATE");
}
