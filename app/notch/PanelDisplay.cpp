/*
 * Names the display settings for the user and resolves each to a screen, where no result means the
 * panel is not tied to one.
 */
#include "app/notch/PanelDisplay.h"

#include <algorithm>

namespace vesk::panelDisplay {

QString title(PanelDisplay display)
{
    switch (display) {
    case PanelDisplay::active:
        return QStringLiteral("Follow Active Display");
    case PanelDisplay::builtIn:
        return QStringLiteral("Built-in Display");
    case PanelDisplay::primary:
        return QStringLiteral("Main System Display");
    }
    return {};
}

std::optional<platform::screens::Screen> pinnedScreen(
    PanelDisplay display, const std::vector<platform::screens::Screen>& screens)
{
    if (display == PanelDisplay::active || screens.empty())
        return std::nullopt;
    if (display == PanelDisplay::builtIn) {
        const auto found = std::find_if(screens.begin(), screens.end(), [](const auto& s) { return s.builtIn; });
        if (found != screens.end())
            return *found;
    }
    // Reached for the main display, and for the built-in one when no screen is built in, as with a
    // closed lid. The list is known not to be empty here.
    return screens.front();
}

} // namespace vesk::panelDisplay
