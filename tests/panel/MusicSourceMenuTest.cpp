#include "app/panel/MusicSourceMenu.h"
#include "tests/panel/MusicFixture.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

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
    EXPECT_EQ(entries(picker), (QStringList{"Apple Music", "Spotify"}));
    EXPECT_EQ(picker.currentText(), QStringLiteral("Apple Music"));
    emit picker.activated(1);
    EXPECT_EQ(stored(), (MusicSourceSelection{MusicSource::spotify, true}));
    EXPECT_EQ(picker.currentText(), QStringLiteral("Spotify"));

    DesktopMusicStore nowhere(std::nullopt);
    MusicProgram lost(clock, players, workspace, nowhere, false, QStringLiteral("lost"));
    MusicSourceMenu lostMenu(*lost.services);
    lostMenu.picker()->setCurrentIndex(1);
    emit lostMenu.picker()->activated(1);
    EXPECT_EQ(lostMenu.picker()->currentText(), QStringLiteral("Apple Music"));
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
    picker.hide();
    picker.show();
    EXPECT_EQ(
        picker.caption()->text(), QStringLiteral("Controls the Spotify desktop app. Covers are loaded from Spotify."));
}
