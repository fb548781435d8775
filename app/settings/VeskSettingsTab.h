#pragma once

#include <array>
#include <utility>

namespace vesk {

// The tabs of the settings window.
enum class VeskSettingsTab { general, pet, shortcuts };

constexpr auto vesk_raw_names(VeskSettingsTab)
{
    return std::array{
        std::pair{VeskSettingsTab::general, "general"},
        std::pair{VeskSettingsTab::pet, "pet"},
        std::pair{VeskSettingsTab::shortcuts, "shortcuts"},
    };
}

} // namespace vesk
