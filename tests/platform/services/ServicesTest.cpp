#include "platform/services/Services.h"

#include <gtest/gtest.h>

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
        {"all", true, true},
        {"audiox", false, false},
    };
    for (const auto& c : cases) {
        const Services services{QString::fromLatin1(c.setting)};
        EXPECT_EQ(services.simulates(QStringLiteral("audio")), c.audio) << c.setting;
        EXPECT_EQ(services.simulates(QStringLiteral("power")), c.power) << c.setting;
    }
}

TEST(Services, TheEnvironmentChoosesAndNothingElse)
{
    qunsetenv("TALLOWMERE_SIMULATE");
    EXPECT_FALSE(Services::fromEnvironment().simulates(QStringLiteral("audio")));
    qputenv("TALLOWMERE_SIMULATE", "power");
    EXPECT_TRUE(Services::fromEnvironment().simulates(QStringLiteral("power")));
    EXPECT_FALSE(Services::fromEnvironment().simulates(QStringLiteral("audio")));
    qunsetenv("TALLOWMERE_SIMULATE");
}
