#pragma once

// The desk scene library on its real owners: the notch panel controller installed on the central
// model, a main-program desktop player on the shared store, the Desktop Bar and the pet, over
// simulated screens and the manual clock.
#include "app/bar/DesktopBarController.h"
#include "app/dashboard/DeskSetupProgress.h"
#include "app/desk/DeskCheckpoint.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchGlances.h"
#include "app/panel/PanelServices.h"
#include "app/pet/DeskCompanion.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/workspace/SimulatedWorkspace.h"

#include "tests/notch/LayoutsFixture.h"

#include <QWidget>

namespace vesk {

// Desks read as their JSON in failure messages.
inline void PrintTo(const DeskArrangement& desk, std::ostream* os)
{
    *os << encode(desk).toStdString();
}

} // namespace vesk

namespace vesk::test {

class DeskFixture : public LayoutsFixture {
public:
    using Key = DesktopMusicStore::Key;

    ~DeskFixture() override
    {
        dashboard.reset();
        panel.reset();
        player.reset();
        model.reset(); // before the players it reads
    }

    // The whole program's desk side as the start-up leaves it, before any desk is remembered.
    DeskSceneLibrary& installDesk()
    {
        // A model with music players, so that the music looks are its own to keep.
        panel.reset();
        model.reset();
        VeskModel::Platform backends{clock, executor, *defaults, hardware, power, performance, network, volumes,
            widgets, store, VeskSnapshot::groupID(), false};
        const auto& environment = TestEnvironment::current();
        backends.trash = platform::files::HomeTrash(
            environment.dataHome() + QStringLiteral("/Trash"), environment.home() + QStringLiteral("/no-mounts"));
        backends.players = &players;
        backends.assertions = &assertions;
        backends.workspace = &applications;
        model = std::make_unique<VeskModel>(std::move(backends));
        makePanel().install(*model, [this](Module module) { opened.push_back(module); });
        settle();
        player = std::make_unique<DesktopMusicController>(
            DesktopMusicController::Platform{store, clock, *defaults, screens, nullptr, nullptr, false});
        player->install(*model);
        DeskSceneLibrary& scenes = panel->deskScenes();
        scenes.install(*panel, *model, *player);
        // The bar as its restore keeps it (its scale written out), so a desk put back compares equal.
        panel->desktopBar().restoreConfiguration(panel->desktopBar().sceneConfiguration());
        settle();
        return scenes;
    }
    DeskSceneLibrary& library() const { return panel->deskScenes(); }

    // A stand-in dashboard window at a content frame in y-up points.
    QWidget& openDashboard(const Rect& frame)
    {
        dashboard = std::make_unique<QWidget>();
        dashboard->setObjectName(QStringLiteral("dashboard"));
        dashboard->setGeometry(screens.space().toQt(frame).toRect());
        dashboard->show();
        settle();
        return *dashboard;
    }
    Rect dashboardFrame() const { return screens.space().fromQt(QRectF(dashboard->geometry())); }

    std::optional<DeskSceneMemory> storedMemory() const
    {
        const auto data = defaults->data(DeskSceneLibrary::storageKey);
        return data ? decode<DeskSceneMemory>(*data) : std::nullopt;
    }

    // The live desk, which must be describable.
    DeskArrangement live() const
    {
        auto desk = library().snapshot();
        EXPECT_TRUE(desk);
        return desk.value_or(DeskArrangement());
    }

    // A desk unlike the one a fresh program shows, in every part the library applies.
    static DeskArrangement distinctDesk()
    {
        DeskArrangement desk;
        desk.playerEnabled = false;
        desk.playerLayout = DesktopMusicLayout::horizontal;
        desk.playerPosition = QStringLiteral("{200, 100}");
        desk.artwork.showsWaveform = false;
        desk.speech = false;
        DesktopBarConfiguration bar;
        bar.enabled = true;
        bar.modules = {DesktopBarModule::clock, DesktopBarModule::power};
        desk.bar = bar;
        desk.notchEnabled = false;
        desk.notchDisplay = PanelDisplay::primary;
        MusicAppearance notch;
        notch.movesArtwork = true;
        desk.notchArtwork = notch;
        desk.dials = std::vector{Module::cpu, Module::gpu, Module::network, Module::storage};
        desk.pet = DeskPetArrangement{true, CompanionSkin::clover, CompanionSize::large, CompanionPace::brisk,
            CompanionDestination::notch(), PetIdentity()};
        desk.finish = VeskFinish::monochrome;
        desk.playerScale = 1.2;
        return desk;
    }

    // A returning user: the welcome is offered only where a test opens the starter offer again.
    bool setupDone = [this] {
        defaults->setBoolean(DeskSetupProgress::storageKey, true);
        return true;
    }();
    platform::players::SimulatedPlayers players;
    platform::workspace::SimulatedWorkspace applications; // the players' own
    std::unique_ptr<QWidget> dashboard;
};

} // namespace vesk::test
