/*
 * Sets up a simulated desktop for music tests: a clock, a player registry, a workspace, a settings
 * store and one scripted player. MusicFixture holds what programs share, and MusicProgram builds
 * PanelServices on top of it with queues and settings of its own. play() changes the player's
 * answers, the services ask for them when they refresh, and the queued work runs once a test
 * drains the executor.
 */
#pragma once

#include "app/desktop-music/DesktopMusicStore.h"
#include "app/panel/PanelServices.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/FakePlayer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vesk::test {

// One program's music: its own settings and link worker; the store, the players and the desktop are
// shared with the other program of a test.
struct MusicProgram {
    platform::executor::QueuedExecutor executor;
    platform::executor::QueuedExecutor actor;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::widgets::SimulatedWidgetCenter widgets;
    // Request i has its address here and its callback at the same index of coverAnswers. No cover
    // arrives until a test calls that callback.
    std::vector<QUrl> coversAsked;
    std::vector<std::function<void(std::optional<QByteArray>)>> coverAnswers;
    // Last, so that it is destroyed first: it was handed references to the queues, settings and
    // widgets above.
    std::unique_ptr<PanelServices> services;

    MusicProgram(platform::clock::Clock& clock, platform::players::Players& players,
        platform::workspace::Workspace& workspace, DesktopMusicStore& store, bool isPlayer, const QString& name,
        std::optional<PanelServices::SpectrumPlatform> spectrum = std::nullopt)
        : defaults(platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(name)))
    {
        // Captures this, so a MusicProgram must stay at the address where it was built.
        auto loadCover = [this](const QUrl& url, std::function<void(std::optional<QByteArray>)> done) {
            coversAsked.push_back(url);
            coverAnswers.push_back(std::move(done));
        };
        services = std::make_unique<PanelServices>(PanelServices::Agenda{clock, executor}, std::move(spectrum),
            PanelServices::MusicPlatform{
                players, workspace, *defaults, store, widgets, actor, isPlayer, {}, loadCover});
    }
};

inline const QString rhythmbox = QStringLiteral("org.gnome.Rhythmbox3");
inline constexpr qint64 playerPid = 4242;

struct MusicFixture {
    platform::clock::ManualClock clock;
    platform::players::SimulatedPlayers players;
    platform::workspace::SimulatedWorkspace workspace;
    DesktopMusicStore store{VeskSnapshot::file()};
    FakePlayer player;

    // The desktop's music player, installed and running, playing a track of 200 s at 30 s.
    void runPlayer(const QString& entry = rhythmbox, const QString& name = QStringLiteral("Rhythmbox"))
    {
        workspace.install(entry + QStringLiteral(".desktop"), name);
        players.addPlayer(entry, playerPid, [this](const platform::players::Event& e) { return player(e); });
        play("Song", "Artist", 200, 30);
    }
    void play(const char* title, const char* artist, std::optional<double> duration = std::nullopt, double at = 0,
        bool playing = true)
    {
        using platform::players::Descriptor;
        using platform::players::four;
        // The two state codes differ only in the case of their last letter.
        player.set(QStringLiteral("app/pPlS"), Descriptor::enumerated(four(playing ? "kPSP" : "kPSp")));
        player.set(QStringLiteral("track/pnam"), Descriptor::text(QString::fromUtf8(title)));
        player.set(QStringLiteral("track/pArt"), Descriptor::text(QString::fromUtf8(artist)));
        player.set(QStringLiteral("track/pAlb"), Descriptor::text(QStringLiteral("Album")));
        // Without a duration the old answer is erased; otherwise a track without length would
        // inherit the length of the one before.
        if (duration)
            player.set(QStringLiteral("track/pDur"), Descriptor::real(*duration));
        else
            player.answers.erase(QStringLiteral("track/pDur"));
        player.set(QStringLiteral("app/pPos"), Descriptor::real(at));
    }
    // How many readings the player has been asked for.
    int reads() const { return int(std::ranges::count(player.keysSent(), QStringLiteral("app/pPlS"))); }
    // Writes to the store alone; tests also call applySelection to bring running services in line.
    // A failed ASSERT leaves just this function, and the calling test goes on.
    void select(MusicSource source, bool enabled)
    {
        ASSERT_TRUE(store.write(MusicSourceSelection{source, enabled}, DesktopMusicStore::Key::musicSourceSelection));
    }
    // Reads from the store again, so a test sees what was saved and not what the services
    // remember.
    std::optional<MusicSourceSelection> stored() const
    {
        return store.read<MusicSourceSelection>(DesktopMusicStore::Key::musicSourceSelection);
    }
};

} // namespace vesk::test
