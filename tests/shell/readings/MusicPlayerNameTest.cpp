// The name every surface gives the chosen player: its own for a player of its own, the installed
// default player's entry name for the desktop's choice, none when that player is missing.
#include "app/shell/readings/MusicPlayerName.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/workspace/SimulatedWorkspace.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(MusicPlayerName, OwnNameOrTheInstalledDefaultPlayersEntry)
{
    struct Case {
        const char* name;
        MusicSource source;
        const char* defaultEntry; // the desktop's chosen music player, "" for its fallback
        std::vector<std::pair<const char*, const char*>> installed;
        std::optional<QString> title;
        std::optional<QString> application;
    };
    const Case cases[] = {
        {"spotify installed", MusicSource::spotify, "", {{"spotify.desktop", "Spotify Client"}},
            QStringLiteral("Spotify"), QStringLiteral("spotify.desktop")},
        {"spotify missing", MusicSource::spotify, "", {}, QStringLiteral("Spotify"), std::nullopt},
        {"the default player", MusicSource::appleMusic, "org.gnome.Lollypop",
            {{"org.gnome.Lollypop.desktop", "Lollypop"}}, QStringLiteral("Lollypop"),
            QStringLiteral("org.gnome.Lollypop.desktop")},
        {"the fallback player", MusicSource::appleMusic, "", {{"org.gnome.Rhythmbox3.desktop", "Rhythmbox"}},
            QStringLiteral("Rhythmbox"), QStringLiteral("org.gnome.Rhythmbox3.desktop")},
        {"no player installed", MusicSource::appleMusic, "org.gnome.Lollypop", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::players::SimulatedPlayers players;
        if (*c.defaultEntry)
            players.setDefaultMusicPlayer(QString::fromLatin1(c.defaultEntry));
        platform::workspace::SimulatedWorkspace workspace;
        for (const auto& [id, name] : c.installed)
            workspace.install(QString::fromLatin1(id), QString::fromUtf8(name));
        EXPECT_EQ(MusicPlayerName::of(c.source, players, workspace), c.title);
        EXPECT_EQ(MusicPlayerName::application(c.source, players, workspace), c.application);
    }
}
