#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The modules the Desktop Bar can show.
enum class DesktopBarModule { apps, clock, music, sound, power, session, smart };

constexpr auto vesk_raw_names(DesktopBarModule)
{
    return std::array{
        std::pair{DesktopBarModule::apps, "apps"},
        std::pair{DesktopBarModule::clock, "clock"},
        std::pair{DesktopBarModule::music, "music"},
        std::pair{DesktopBarModule::sound, "sound"},
        std::pair{DesktopBarModule::power, "power"},
        std::pair{DesktopBarModule::session, "session"},
        std::pair{DesktopBarModule::smart, "smart"},
    };
}

namespace desktopBarModule {

inline constexpr std::array all{DesktopBarModule::apps, DesktopBarModule::clock, DesktopBarModule::music,
    DesktopBarModule::sound, DesktopBarModule::power, DesktopBarModule::session, DesktopBarModule::smart};

QString title(DesktopBarModule module);
// The symbol name of the module.
QString icon(DesktopBarModule module);
// The tile's length in points at scale 1 along a horizontal bar and along a vertical one.
double preferredWidth(DesktopBarModule module);
double preferredHeight(DesktopBarModule module);

} // namespace desktopBarModule

} // namespace vesk
