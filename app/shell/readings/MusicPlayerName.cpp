/*
 * Finds the installed application for a music source and the name to show for it. Sources without
 * default handler types use their fixed title, installed or not; the others depend on
 * application() finding a desktop entry.
 */
#include "app/shell/readings/MusicPlayerName.h"

#include "platform/players/Players.h"
#include "platform/workspace/Workspace.h"

namespace vesk::MusicPlayerName {

std::optional<QString> application(
    MusicSource source, const platform::players::Players& players, const platform::workspace::Workspace& workspace)
{
    // The first entry that is accepted and installed wins, so the order of desktopEntries decides.
    // The id is checked before it is used for the lookup.
    for (const QString& entry : players.desktopEntries(Music::player(source))) {
        const QString id = entry + QStringLiteral(".desktop");
        if (platform::workspace::Workspace::acceptsID(id) && workspace.applicationURL(id))
            return id;
    }
    return std::nullopt;
}

std::optional<QString> of(
    MusicSource source, const platform::players::Players& players, const platform::workspace::Workspace& workspace)
{
    // Only the player the desktop chooses goes by its entry's name; the others by their own.
    if (Music::player(source).defaultHandlerTypes.isEmpty())
        return Music::title(source);
    if (const auto id = application(source, players, workspace))
        if (const auto name = workspace.applicationName(*id); name && !name->isEmpty())
            return name;
    return std::nullopt;
}

} // namespace vesk::MusicPlayerName
