/*
 * Checks what the song menu offers for a given reading, and that its items act on the panel
 * services. The first test feeds readings straight into the services and compares the menu's
 * texts; the second runs a scripted player and looks at the menu during and after a command. Both
 * go through items(), which makes the menu refresh as if it were being opened. Work and time move
 * only when a test drains the actor or advances the clock.
 */
#include "app/music/MusicActionMenu.h"
#include "tests/panel/MusicFixture.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// The menu as a user reads it: "—" for a separator, "(off)" after a disabled item.
QStringList items(MusicActionMenu& button)
{
    // The menu fills itself when it is about to open. Sending the signal by hand does that without
    // showing a popup, and without it the list would be out of date.
    emit button.actions().aboutToShow();
    QStringList lines;
    for (const QAction* action : button.actions().actions())
        lines << (action->isSeparator()
                ? QStringLiteral("—")
                : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return lines;
}

// MusicFixture is a base class, so its clock, players, workspace and store exist before the
// program member that is built from them.
class ActionMenuTest : public testing::Test, protected MusicFixture {
protected:
    MusicProgram program{clock, players, workspace, store, false, QStringLiteral("program")};
    PanelServices& services = *program.services;
};

} // namespace

TEST_F(ActionMenuTest, TheItemsFollowTheReadingEachTimeTheMenuOpens)
{
    MusicActionMenu button(services);
    EXPECT_EQ(button.objectName(), QStringLiteral("music-song-actions"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Song actions"));
    EXPECT_EQ(button.size(), QSize(26, 26));
    EXPECT_EQ(button.actions().parent(), nullptr);

    NowPlaying full;
    full.title = QStringLiteral("Song");
    full.album = QStringLiteral("Album");
    full.duration = 200;
    full.trackURL = QUrl(QStringLiteral("https://music.example/track/1"));
    struct Case {
        const char* name;
        NowPlaying reading;
        MusicSource source;
        QStringList items;
    };
    // Compare the first two cases: without a track the album search and both seek items disappear,
    // while the copy items stay but are off, with a note on the missing link.
    const std::vector<Case> cases{
        // The album search opens the web store, which keeps its name.
        {"a whole reading", full, MusicSource::appleMusic,
            {"Open your music player", "Find Album in Apple Music", "—", "Back 10 Seconds", "Forward 10 Seconds", "—",
                "Copy Song Link", "Copy Song Details"}},
        {"nothing playing", NowPlaying{}, MusicSource::appleMusic,
            {"Open your music player", "—", "Copy Song Link (off)", "Copy Song Details (off)",
                MusicActionMenu::noLinkNote + " (off)"}},
        {"Spotify", full, MusicSource::spotify,
            {"Open Spotify", "Find Album in Spotify", "—", "Back 10 Seconds", "Forward 10 Seconds", "—",
                "Copy Song Link", "Copy Song Details"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.applySelection({c.source, false});
        // Hands the reading to the services directly, so no player is needed and the same button
        // has to follow each case in turn.
        services.updateMusic(MusicAccess::connected, c.reading, false);
        EXPECT_EQ(items(button), c.items);
    }
}

TEST_F(ActionMenuTest, WhileACommandRunsOnlyTheTwoSeekItemsAreOff)
{
    runPlayer();
    player.set(QStringLiteral("track/pAlb"), platform::players::Descriptor::text(QStringLiteral("Album")));
    services.applySelection({MusicSource::appleMusic, true});
    services.refresh();
    program.actor.drain();
    ASSERT_EQ(services.musicAccess(), MusicAccess::connected);
    MusicActionMenu button(services);
    // The actor is not drained after this, so the command stays unfinished and the services stay
    // busy while the menu is read.
    ASSERT_TRUE(services.command(PlaybackAction::next()));
    ASSERT_TRUE(services.musicBusy());
    const QString noLink = MusicActionMenu::noLinkNote + " (off)";
    // Only the seek items are off because of the command. The link item is off because this track
    // has no link, as the note at the end says.
    EXPECT_EQ(items(button),
        (QStringList{"Open Rhythmbox", "Find Album in Apple Music", "—", "Back 10 Seconds (off)",
            "Forward 10 Seconds (off)", "—", "Copy Song Link (off)", "Copy Song Details", noLink}));

    // An item calls the services: a seek starts a command once the first is done.
    play("Other", "Artist", 200, 0);
    // Each turn runs the waiting work and moves the clock on by one poll, so the services can
    // notice the new track. The limit of 20 turns makes a command that never ends fail the test
    // and not hang it.
    for (int i = 0; i < 20 && services.musicBusy(); ++i) {
        program.actor.drain();
        clock.advance(PanelServices::commandPoll);
    }
    ASSERT_FALSE(services.musicBusy());
    // The comma refreshes the menu first and only then takes its actions, so the list holds the
    // current items with the seek enabled again.
    const QList<QAction*> actions = (items(button), button.actions().actions());
    const auto back = std::find_if(actions.begin(), actions.end(),
        [](const QAction* a) { return a->text() == QStringLiteral("Back 10 Seconds"); });
    ASSERT_NE(back, actions.end());
    (*back)->trigger();
    EXPECT_TRUE(services.musicBusy());
}
