/*
 * Checks the music source picker, submenu and caption against simulated services. Picking an entry
 * goes through the services into the store, and the tests compare the stored selection with what
 * the picker then shows. Player names come from desktop entries installed in the simulated
 * workspace.
 */
#include "app/panel/MusicSourceMenu.h"
#include "tests/panel/MusicFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// The fixture is a base class, so its clock, players and store exist before program is built and
// outlast it.
class SourceMenuTest : public testing::Test, protected MusicFixture {
protected:
    MusicProgram program{clock, players, workspace, store, false, QStringLiteral("program")};
};

QStringList entries(const QComboBox& picker)
{
    QStringList titles;
    for (int i = 0; i < picker.count(); ++i)
        titles << picker.itemText(i);
    return titles;
}

} // namespace

TEST_F(SourceMenuTest, PickingAPlayerSelectsItAndAFailedSaveShowsTheOldOneAgain)
{
    MusicSourceMenu menu(*program.services);
    QComboBox& picker = *menu.picker();
    EXPECT_EQ(picker.objectName(), QStringLiteral("music-source"));
    EXPECT_EQ(entries(picker), (QStringList{"Your music player", "Spotify"}));
    EXPECT_EQ(picker.currentText(), QStringLiteral("Your music player"));
    // Emitting activated leaves the combo box's own index alone, so the new current text below
    // must come from the menu following the selection.
    emit picker.activated(1);
    EXPECT_EQ(stored(), (MusicSourceSelection{MusicSource::spotify, true}));
    EXPECT_EQ(picker.currentText(), QStringLiteral("Spotify"));

    // A store without a file cannot save, which makes the pick below fail.
    DesktopMusicStore nowhere(std::nullopt);
    MusicProgram lost(clock, players, workspace, nowhere, false, QStringLiteral("lost"));
    MusicSourceMenu lostMenu(*lost.services);
    // A user's pick moves the index before activated is emitted. Setting it by hand repeats that,
    // so the return to the old entry is a real change.
    lostMenu.picker()->setCurrentIndex(1);
    emit lostMenu.picker()->activated(1);
    EXPECT_EQ(lostMenu.picker()->currentText(), QStringLiteral("Your music player"));
}

// The desktop's own music player is named as its desktop entry names it, in the picker and the
// submenu alike, and again once the desktop chooses another.
TEST_F(SourceMenuTest, TheDesktopsMusicPlayerGoesByItsEntrysName)
{
    workspace.install(rhythmbox + QStringLiteral(".desktop"), QStringLiteral("Rhythmbox"));
    MusicSourceMenu menu(*program.services);
    EXPECT_EQ(entries(*menu.picker()), (QStringList{"Rhythmbox", "Spotify"}));

    players.setDefaultMusicPlayer(QStringLiteral("org.example.Tunes"));
    workspace.install(QStringLiteral("org.example.Tunes.desktop"), QStringLiteral("Tunes & Tapes"));
    program.services->selectMusicSource(MusicSource::spotify);
    EXPECT_EQ(entries(*menu.picker()), (QStringList{"Tunes & Tapes", "Spotify"}));
    // The submenu and the connection label are checked with the desktop's own player selected
    // again.
    program.services->selectMusicSource(MusicSource::appleMusic);
    QMenu parent;
    QMenu* sources = MusicSourceMenu::addTo(parent, *program.services);
    ASSERT_EQ(sources->actions().size(), 2);
    // In an action's text Qt takes a single "&" as a mnemonic marker, so the name is doubled
    // there, while picker and label keep one.
    EXPECT_EQ(sources->actions().front()->text(), QStringLiteral("Tunes && Tapes"));
    EXPECT_EQ(program.services->musicConnectionLabel(), QStringLiteral("Connect Tunes & Tapes"));
}

TEST_F(SourceMenuTest, TheCaptionShowsOnlyForSpotifyAndFollowsItsInstallation)
{
    MusicSourcePicker picker(*program.services);
    picker.show();
    EXPECT_TRUE(picker.caption()->isHidden());
    program.services->selectMusicSource(MusicSource::spotify);
    EXPECT_FALSE(picker.caption()->isHidden());
    EXPECT_EQ(picker.caption()->text(), QStringLiteral("Install Spotify to connect this player."));
    workspace.install(QStringLiteral("spotify.desktop"));
    // Installing happens while the caption is on show; hiding and showing the picker makes it look
    // again.
    picker.hide();
    picker.show();
    EXPECT_EQ(
        picker.caption()->text(), QStringLiteral("Controls the Spotify desktop app. Covers are loaded from Spotify."));
}
