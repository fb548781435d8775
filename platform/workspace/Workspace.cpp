#include "platform/workspace/Workspace.h"

#include "platform/services/Services.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "platform/workspace/linux/GioWorkspace.h"

namespace platform::workspace {

bool Workspace::acceptsID(const QString& desktopID)
{
    return desktopID.endsWith(QLatin1String(".desktop")) && desktopID.size() > 8 && !desktopID.contains(u'/')
        && !desktopID.startsWith(u'.') && !desktopID.contains(QChar(0));
}

std::unique_ptr<Workspace> makeWorkspace(const platform::Services& services)
{
    if (services.simulates(platform::Area::workspace))
        return std::make_unique<SimulatedWorkspace>();
    return std::make_unique<GioWorkspace>();
}

} // namespace platform::workspace
