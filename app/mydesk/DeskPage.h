/*
 * Gives the desk area's pages their raw names, display titles and sidebar symbols, as constants
 * and small functions over one enum. They share no state, so a new page needs an entry in each
 * list and switch here.
 */
#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The pages of the dashboard's desk area.
enum class DeskPage { desk, library, layouts };

constexpr auto vesk_raw_names(DeskPage)
{
    return std::array{
        std::pair{DeskPage::desk, "desk"},
        std::pair{DeskPage::library, "library"},
        std::pair{DeskPage::layouts, "layouts"},
    };
}

// Kept by hand beside the enum: code that walks this array passes over a page left out of it.
inline constexpr std::array allDeskPages{DeskPage::desk, DeskPage::library, DeskPage::layouts};

inline QString title(DeskPage page)
{
    switch (page) {
    case DeskPage::desk:
        return QStringLiteral("My Desk");
    case DeskPage::library:
        return QStringLiteral("Library");
    case DeskPage::layouts:
        return QStringLiteral("Layouts");
    }
    // Reached only by a value that is no enumerator.
    return {};
}

// The system symbol of the page's sidebar entry.
inline QString icon(DeskPage page)
{
    switch (page) {
    case DeskPage::desk:
        return QStringLiteral("macwindow");
    case DeskPage::library:
        return QStringLiteral("square.grid.2x2");
    case DeskPage::layouts:
        return QStringLiteral("rectangle.3.group");
    }
    return {};
}

} // namespace vesk
