// The helper as its own entry composes it, on simulated backends.
#include "live-music/LiveMusicApp.h"

#include "app/music/MusicSpectrum.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/services/Services.h"
#include "shared/Json.h"
#include "shared/design/Fonts.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

constexpr int patience = 10000;
constexpr qint64 playerPid = 4242;

class LiveMusicComposition : public ::testing::Test {
protected:
    LiveMusicLifecycle helper{platform::Services(QStringLiteral("all"))};
};

// The desktop player's spectrum taps the chosen player's process through the backend's taps: before,
// it fell back to taps that knew no process and published "unavailable" for both programs.
TEST_F(LiveMusicComposition, TheSpectrumTapsThePlayersProcessThroughTheBackendsTaps)
{
    auto* taps = dynamic_cast<platform::audio::SimulatedProcessTaps*>(helper.audio().taps.get());
    auto* players = dynamic_cast<platform::players::SimulatedPlayers*>(&helper.players());
    ASSERT_NE(taps, nullptr);
    ASSERT_NE(players, nullptr);
    taps->addProcess(qint32(playerPid));
    players->addPlayer(QStringLiteral("org.gnome.Rhythmbox3"), playerPid);

    MusicSpectrum& spectrum = helper.model().services().spectrum();
    const QUuid view = QUuid::createUuid();
    spectrum.observe(view, true, MusicSource::appleMusic);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            taps->cycle(std::vector<float>(480, 0.5f));
            return spectrum.state() == MusicSpectrum::State::listening;
        },
        patience))
        << "state " << rawValue(spectrum.state());
    ASSERT_EQ(taps->made().size(), 1u) << "one tap, made by the one tap worker";
    EXPECT_EQ(taps->runningCount(), 1u);

    spectrum.observe(view, false, MusicSource::appleMusic);
}

// Standard widgets (the player's menus) read in the program's family, not the desktop's.
TEST_F(LiveMusicComposition, MenusUseTheProgramsStandardFamily)
{
    const QString family = Fonts::family(Fonts::Design::standard);
    ASSERT_FALSE(family.isEmpty()) << "the font packages are missing";
    QMenu menu;
    menu.addAction(QStringLiteral("Mini"));
    EXPECT_EQ(menu.font().family().toStdString(), family.toStdString());
    EXPECT_EQ(QApplication::font("QMenu").family().toStdString(), family.toStdString());
}

} // namespace
} // namespace vesk::test
