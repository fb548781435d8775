#pragma once

#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/shell/model/ModelFixture.h"

namespace vesk::test {

inline const QString helperPath = QStringLiteral("/opt/tallowmere/lib/tallowmere/tallowmere-live-music");

inline platform::screens::Screen desk()
{
    auto screen = platform::screens::SimulatedScreens::builtInDisplay();
    screen.frame = Rect::make(0, 0, 1440, 900);
    screen.visibleFrame = Rect::make(0, 0, 1440, 875);
    return screen;
}

// The desktop player controller of either program on the simulated model, screens, windows and
// workspace, with one 1440 × 900 screen.
class DesktopMusicFixture : public ModelFixture {
protected:
    using Key = DesktopMusicStore::Key;

    DesktopMusicFixture() { screens.setDisplays({desk()}); }
    // The model goes before the taps and their worker that its spectrum holds.
    ~DesktopMusicFixture() override
    {
        player.reset();
        model.reset();
    }

    DesktopMusicController& make(bool isPlayer, std::optional<QString> build = QStringLiteral("42"))
    {
        player.reset();
        player = std::make_unique<DesktopMusicController>(DesktopMusicController::Platform{store, clock, *defaults,
            screens, &windows, &workspace, isPlayer, [this] { ++terminations; }, std::move(build), helperPath, 4242});
        return *player;
    }
    // `withMusic` gives the model simulated players, their applications and the spectrum's taps.
    DesktopMusicController& installed(bool isPlayer, bool withMusic = false)
    {
        auto& controller = make(isPlayer);
        if (withMusic) {
            model.reset();
            model = std::make_unique<VeskModel>(
                VeskModel::Platform{clock, executor, *defaults, hardware, power, performance, network, volumes, widgets,
                    store, VeskSnapshot::groupID(), isPlayer, nullptr, &taps, &tapControl, &players, &applications});
            controller.install(*model);
        } else {
            controller.install(ModelFixture::make(isPlayer));
        }
        return controller;
    }
    // Writes a key as the other program does, then lets the watch deliver it.
    template <typename T>
    void writeFromOtherProgram(const T& value, Key key)
    {
        ASSERT_TRUE(store.write(value, key));
        player->reloadPreferences();
    }
    Rect windowFrame() const { return screens.space().fromQt(QRectF(player->panel()->geometry())); }
    std::optional<QString> recordedBuild() const { return defaults->text(DesktopMusicController::buildSetting); }

    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    platform::workspace::SimulatedWorkspace workspace;
    platform::players::SimulatedPlayers players;
    platform::workspace::SimulatedWorkspace applications; // the music players' own
    platform::audio::SimulatedProcessTaps taps;
    platform::executor::QueuedExecutor tapControl; // the taps' one worker
    int terminations = 0;
    std::unique_ptr<DesktopMusicController> player;
};

} // namespace vesk::test
