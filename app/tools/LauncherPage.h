#pragma once

#include <array>
#include <utility>

namespace vesk {

// The page the launcher opens on.
enum class LauncherPage { search, clipboard, apps };

constexpr auto vesk_raw_names(LauncherPage)
{
    return std::array{
        std::pair{LauncherPage::search, "search"},
        std::pair{LauncherPage::clipboard, "clipboard"},
        std::pair{LauncherPage::apps, "apps"},
    };
}

} // namespace vesk
