#pragma once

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

} // namespace vesk
