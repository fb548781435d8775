/*
 * Holds the id rule the workspaces share and picks which one the program gets: the simulated one
 * when the services ask for it, the GIO one otherwise.
 */
#include "platform/workspace/Workspace.h"

#include "platform/services/Services.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "platform/workspace/linux/GioWorkspace.h"

#include <algorithm>

namespace platform::workspace {

bool Workspace::acceptsID(const QString& desktopID)
{
    // The suffix alone is 8 characters, so ".desktop" is refused for want of a name.
    if (!desktopID.endsWith(QLatin1String(".desktop")) || desktopID.size() <= 8 || desktopID.startsWith(u'.')
        || desktopID.contains(u'/') || desktopID.contains(QLatin1String("..")))
        return false;
    return std::ranges::none_of(desktopID, [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

std::unique_ptr<Workspace> makeWorkspace(const platform::Services& services)
{
    if (services.simulates(platform::Area::workspace))
        return std::make_unique<SimulatedWorkspace>();
    return std::make_unique<GioWorkspace>();
}

} // namespace platform::workspace
