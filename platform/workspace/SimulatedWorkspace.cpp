#include "platform/workspace/SimulatedWorkspace.h"

namespace platform::workspace {

void SimulatedWorkspace::install(const QString& desktopID)
{
    m_installed.try_emplace(desktopID);
}

void SimulatedWorkspace::failOpening(const QString& desktopID, const QString& error)
{
    m_installed.insert_or_assign(desktopID, error);
}

std::optional<QString> SimulatedWorkspace::applicationURL(const QString& desktopID) const
{
    if (!acceptsID(desktopID) || !m_installed.contains(desktopID))
        return std::nullopt;
    return QStringLiteral("/usr/share/applications/") + desktopID;
}

std::optional<QString> SimulatedWorkspace::openApplication(const QString& desktopID, bool activates)
{
    const auto found = m_installed.find(desktopID);
    if (!acceptsID(desktopID) || found == m_installed.end())
        return QStringLiteral("No application is installed as ") + desktopID;
    if (found->second)
        return found->second;
    m_openings.push_back({desktopID, activates});
    return std::nullopt;
}

} // namespace platform::workspace
