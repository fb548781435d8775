// The welcome's music cards over the desktop's own applications, read through GIO from the test's
// data folder. GIO reads the data folders once per process, so each folder is a test of its own
// (CTest runs each test in a process of its own).
#include "app/dashboard/WelcomeView.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/panel/MusicSourceSelection.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/workspace/linux/GioWorkspace.h"

#include "tests/shell/app/ShellFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>

namespace vesk::test {
namespace {

// Checks which music cards the welcome offers for the desktop entries found in the data folder. A
// test first puts its entries, and any stored choice, in place, then calls welcome() once, which
// builds a model over the GIO workspace and simulated players and a view over that model. The rest
// reads the cards back from the view. The order matters: an entry written after GIO has read the
// folder could go unseen.
class WelcomeMusicCards : public ShellFixture {
protected:
    static QString applications() { return TestEnvironment::current().dataHome() + QStringLiteral("/applications"); }

    static void writeEntry(const QString& id, const QString& name, const QString& icon)
    {
        // A failed assertion returns from this helper alone, so the test goes on without the
        // entry.
        ASSERT_TRUE(QDir().mkpath(applications()));
        QFile file(applications() + u'/' + id);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // GIO drops an entry whose Exec program it can't find, so the line names one that is
        // present on the system.
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nIcon=" + icon.toUtf8()
            + "\nExec=/bin/true\n");
    }

    // The player's icon, an image file its entry names by path.
    static QString iconFile()
    {
        const QString path = TestEnvironment::current().makeFolder(QStringLiteral("icons")) + "/player.png";
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        image.save(path);
        return path;
    }

    // The sheet over a model that finds players through GIO.
    WelcomeView& welcome()
    {
        // The model gets pointers to the fixture's own players and workspace, so both must outlive
        // it. A second call would destroy the model while the earlier view still refers to it.
        VeskModel::Platform backends{clock, executor, *defaults, hardware, power, performance, network, volumes,
            widgets, store, VeskSnapshot::groupID(), false};
        backends.players = &players;
        backends.workspace = &gio;
        musicModel = std::make_unique<VeskModel>(std::move(backends));
        view = std::make_unique<WelcomeView>(*musicModel, *panel, history, launcher, clock);
        return *view;
    }

    ~WelcomeMusicCards() override
    {
        // The view refers to the model, so it goes first.
        view.reset();
        musicModel.reset();
    }

    platform::players::SimulatedPlayers players;
    platform::workspace::GioWorkspace gio;
    DeskEditHistory history;
    std::unique_ptr<VeskModel> musicModel;
    std::unique_ptr<WelcomeView> view;
};

TEST_F(WelcomeMusicCards, ADesktopEntryOfSpotifyMakesItsCardAChoiceAndTheDesktopsPlayerIsNamed)
{
    writeEntry(QStringLiteral("com.spotify.Client.desktop"), QStringLiteral("Spotify"), iconFile());
    writeEntry(QStringLiteral("org.gnome.Rhythmbox3.desktop"), QStringLiteral("Rhythmbox"), iconFile());
    WelcomeView& sheet = welcome();
    EXPECT_TRUE(sheet.spotifyInstalled());
    // On this desktop the appleMusic card stands for the player that was found, hence Rhythmbox's
    // name.
    EXPECT_EQ(sheet.cardTitle(MusicSource::appleMusic), QStringLiteral("Rhythmbox"));
    EXPECT_TRUE(sheet.showsPlayerIcon(MusicSource::appleMusic));
    EXPECT_TRUE(sheet.showsPlayerIcon(MusicSource::spotify));
    EXPECT_EQ(sheet.cardNote(MusicSource::spotify), QString());
    auto* spotify = sheet.findChild<QAbstractButton*>(QStringLiteral("welcome-spotify"));
    ASSERT_NE(spotify, nullptr);
    EXPECT_TRUE(spotify->isEnabled());
    // click() does nothing on a disabled button, and otherwise runs its directly connected slots
    // before returning, so the source can be read at once.
    spotify->click();
    EXPECT_EQ(sheet.source(), MusicSource::spotify);
}

TEST_F(WelcomeMusicCards, WithoutEntriesSpotifyIsNotInstalledAndTheFirstCardIsYourMusicPlayer)
{
    // The folder exists but is empty.
    ASSERT_TRUE(QDir().mkpath(applications()));
    // Spotify was chosen before it went.
    ASSERT_TRUE(
        store.write(MusicSourceSelection{MusicSource::spotify, true}, DesktopMusicStore::Key::musicSourceSelection));
    WelcomeView& sheet = welcome();
    EXPECT_FALSE(sheet.spotifyInstalled());
    EXPECT_EQ(sheet.cardTitle(MusicSource::appleMusic), QStringLiteral("Your music player"));
    EXPECT_FALSE(sheet.showsPlayerIcon(MusicSource::appleMusic)) << "the note symbol stands in";
    EXPECT_EQ(sheet.cardNote(MusicSource::spotify), QStringLiteral("Not installed"));
    auto* spotify = sheet.findChild<QAbstractButton*>(QStringLiteral("welcome-spotify"));
    ASSERT_NE(spotify, nullptr);
    EXPECT_FALSE(spotify->isEnabled());
    // The stored choice of Spotify gives way to the first card, since its own card can't be
    // chosen.
    EXPECT_EQ(sheet.source(), MusicSource::appleMusic);
}

} // namespace
} // namespace vesk::test
