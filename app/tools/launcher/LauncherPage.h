#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The launcher's pages, in the order of their buttons.
enum class LauncherPage { search, clipboard, apps };

constexpr auto vesk_raw_names(LauncherPage)
{
    return std::array{
        std::pair{LauncherPage::search, "search"},
        std::pair{LauncherPage::clipboard, "clipboard"},
        std::pair{LauncherPage::apps, "apps"},
    };
}

// The page's button text.
inline QString title(LauncherPage page)
{
    switch (page) {
    case LauncherPage::search:
        return QStringLiteral("Search");
    case LauncherPage::clipboard:
        return QStringLiteral("Clipboard");
    case LauncherPage::apps:
        return QStringLiteral("Busy Apps");
    }
    return {};
}

} // namespace vesk
