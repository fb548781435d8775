// The desk pet as the notch panel wires it: the full-screen look through the panel's desktop
// watch, the screens' sleep and the session from the wake, and the playing player's end.
#include "shared/MusicSource.h"
#include "app/pet/DeskCompanion.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/windows/DesktopWatch.h"
#include "platform/windows/SimulatedClientWindows.h"

#include "tests/notch/LayoutsFixture.h"

namespace vesk::test {
namespace {

using platform::windows::ClientWindow;
using platform::windows::DesktopState;

// Builds a quick panel over simulated windows, wake and players, and checks that events from them
// reach the pet's status, overlay and playing source. install() must come first: it creates the
// controller, installs it, settles it and hands back its pet. After that the tests change one
// simulated part at a time and read the pet at once, without settling again.
class PanelPet : public LayoutsFixture {
protected:
    PanelPet()
    {
        // The built-in display with a panel reserving 80 points at the bottom.
        auto screen = platform::screens::SimulatedScreens::builtInDisplay();
        // The 80 reserved points and the 902 visible ones add up to the 982 of the full height
        // that showWindow() uses for full screen.
        screen.visibleFrame = Rect::make(0, 80, 1512, 902);
        screens.setDisplays({screen});
        // Stored before install() creates the controller, so the pet is already enabled when the
        // panel comes up.
        defaults->setData(DeskCompanion::settingsKey, R"({"enabled":true})");
    }
    // The controller holds pointers to watch and players, which are members of this class and are
    // destroyed before the base's own members. Resetting it here ends it while both still exist.
    ~PanelPet() override { panel.reset(); }

    DeskCompanion& install()
    {
        make();
        panel = std::make_unique<QuickPanelController>(
            QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake, statusImage,
                &workspace, nullptr, nullptr, nullptr, nullptr, nullptr, &watch, &players});
        panel->install(*model, [](Module) {});
        settle();
        return panel->pet();
    }

    // An ordinary window of another program, active: full screen, or a smaller one.
    void showWindow(bool fullScreen)
    {
        ClientWindow w{5, 900};
        w.types = {"NORMAL"};
        w.frame = fullScreen ? QRect(0, 0, 1512, 982) : QRect(100, 100, 800, 600);
        w.mapped = true;
        w.desktop = 0;
        if (fullScreen)
            w.states = {"FULLSCREEN"};
        // The first value matches the window's id of 5, which makes it the active one. The watch
        // picks up the new desktop through the reread that follows.
        clients.setDesktop(DesktopState{5, 0, {w}});
        watch.reread();
    }

    platform::windows::SimulatedClientWindows clients;
    // Takes clients in its initializer, so clients has to stay declared above it.
    platform::windows::SimulatedDesktopWatch watch{clients};
    platform::players::SimulatedPlayers players;
    const QString walking = QStringLiteral("Walking along the panel");
};

TEST_F(PanelPet, StepsAwayInFullScreenAndWhileTheScreensOrTheSessionSleep)
{
    DeskCompanion& pet = install();
    ASSERT_EQ(pet.status(), walking);

    showWindow(true);
    EXPECT_EQ(pet.status(), QStringLiteral("Paused in full screen"));
    EXPECT_FALSE(pet.overlay());
    showWindow(false);
    EXPECT_EQ(pet.status(), walking);
    EXPECT_TRUE(pet.overlay());

    // Both causes give the same "Resting" text, so each is ended and checked before the next
    // begins; otherwise one could hide the other.
    wake.sleepScreens();
    EXPECT_EQ(pet.status(), QStringLiteral("Resting"));
    wake.wakeScreens();
    EXPECT_EQ(pet.status(), walking);
    wake.resignSession();
    EXPECT_EQ(pet.status(), QStringLiteral("Resting"));
    wake.activateSession();
    EXPECT_EQ(pet.status(), walking);
}

TEST_F(PanelPet, ForgetsThePlayingSourceOnceItsLastPlayerQuits)
{
    DeskCompanion& pet = install();
    const QString spotify = Music::bundleIdentifier(MusicSource::spotify);
    // Two different player names count as the same source here, so removing one of them must not
    // clear it.
    players.addPlayer(QStringLiteral("spotify"), 500);
    players.addPlayer(QStringLiteral("com.spotify.Client"), 501);
    players.addPlayer(QStringLiteral("vlc"), 600);
    pet.setPlayingSource(spotify);

    players.removePlayer(QStringLiteral("vlc"));
    EXPECT_EQ(pet.playingSource(), spotify);
    players.removePlayer(QStringLiteral("spotify"));
    EXPECT_EQ(pet.playingSource(), spotify); // another Spotify still plays
    players.removePlayer(QStringLiteral("com.spotify.Client"));
    EXPECT_EQ(pet.playingSource(), std::nullopt);
}

} // namespace
} // namespace vesk::test
