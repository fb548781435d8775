#pragma once

#include "app/mydesk/DeskSurface.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vesk {

// The places a Library item can be added to.
enum class DeskAddDestination { desktop, notch, bar, pet, widgets };

constexpr auto vesk_raw_names(DeskAddDestination)
{
    return std::array{
        std::pair{DeskAddDestination::desktop, "desktop"},
        std::pair{DeskAddDestination::notch, "notch"},
        std::pair{DeskAddDestination::bar, "bar"},
        std::pair{DeskAddDestination::pet, "pet"},
        std::pair{DeskAddDestination::widgets, "widgets"},
    };
}

} // namespace vesk

namespace vesk::deskDestinations {

inline constexpr std::array allCases{DeskAddDestination::desktop, DeskAddDestination::notch, DeskAddDestination::bar,
    DeskAddDestination::pet, DeskAddDestination::widgets};

QString title(DeskAddDestination destination);
QString detail(DeskAddDestination destination);
// The symbol name.
QString icon(DeskAddDestination destination);
// The surface My Desk edits for that place; the widget host has none.
std::optional<DeskSurface> surface(DeskAddDestination destination);

} // namespace vesk::deskDestinations
