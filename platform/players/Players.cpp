/*
 * Supplies the default list of accepted desktop entries and picks the simulated or the MPRIS
 * backend.
 */
#include "platform/players/Players.h"

#include "platform/players/SimulatedPlayers.h"
#include "platform/players/linux/MprisPlayers.h"
#include "platform/services/Services.h"

namespace platform::players {

QStringList Players::desktopEntries(const PlayerMatch& match) const
{
    QStringList entries = match.desktopEntries;
    // The handler types are not resolved here; having one is enough to append the fallback.
    if (!match.defaultHandlerTypes.isEmpty())
        entries << match.fallbackEntry;
    return entries;
}

std::unique_ptr<Players> makePlayers(const Services& services)
{
    if (services.simulates(platform::Area::players))
        return std::make_unique<SimulatedPlayers>();
    return std::make_unique<MprisPlayers>();
}

} // namespace platform::players
