/*
 * Checks the plain music values by calling their functions directly, mostly from tables that pair
 * an input with its expected result. They cover a player's duration, access and repeat states, the
 * playback position, links to tracks and album searches, and the stored appearance. Input that
 * cannot be used is expected to come back as no value or as the default, not as an error. The
 * tests share no state: the position test makes its own manual clock, and the loading test its own
 * isolated defaults.
 */
#include "app/music/MusicAccess.h"
#include "app/music/MusicAppearance.h"
#include "app/music/MusicRepeatMode.h"
#include "shared/MusicSource.h"
#include "app/music/MusicTrackLink.h"
#include "app/music/NowPlaying.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk {
namespace {

// The raw number is in the player's own unit: Spotify's 215000 is divided by 1000 to give 215,
// while Apple Music's 215.3 is already in seconds. Zero, negative, infinite and missing values all
// give no duration, so callers need not tell them apart.
TEST(MusicSource, DurationIsInSecondsAndOnlyWhenUsable)
{
    struct Case {
        MusicSource source;
        std::optional<double> raw;
        std::optional<double> seconds;
    };
    // NaN needs a row of its own because every ordered comparison with it is false, so a test such
    // as "raw <= 0" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {MusicSource::spotify, 215000, 215},
        {MusicSource::appleMusic, 215.3, 215.3},
        {MusicSource::appleMusic, 0, std::nullopt},
        {MusicSource::spotify, -4, std::nullopt},
        {MusicSource::appleMusic, nan, std::nullopt},
        {MusicSource::spotify, std::numeric_limits<double>::infinity(), std::nullopt},
        {MusicSource::spotify, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Music::durationInSeconds(c.source, c.raw), c.seconds)
            << json::rawValue(c.source) << " " << c.raw.value_or(-1);
}

TEST(MusicSource, EachSourceHasItsOwnPlayerAndTransport)
{
    EXPECT_EQ(Music::title(MusicSource::appleMusic), "Apple Music");
    EXPECT_EQ(Music::applicationName(MusicSource::appleMusic), "Music");
    EXPECT_EQ(Music::transportSuite(MusicSource::appleMusic), "hook");
    EXPECT_EQ(Music::transportSuite(MusicSource::spotify), "spfy");
    EXPECT_EQ(Music::bundleIdentifier(MusicSource::spotify), "com.spotify.client");
    const auto spotify = Music::player(MusicSource::spotify);
    EXPECT_TRUE(spotify.desktopEntries.contains("com.spotify.Client"));
    EXPECT_TRUE(spotify.defaultHandlerTypes.isEmpty());
    // The divisor behind the 215000 row in the duration test above.
    EXPECT_EQ(spotify.durationUnitsPerSecond, 1000);
    const auto music = Music::player(MusicSource::appleMusic);
    EXPECT_EQ(music.defaultHandlerTypes, (QStringList{"audio/mpeg", "audio/flac"}));
    EXPECT_EQ(music.fallbackEntry, "org.gnome.Rhythmbox3");
    EXPECT_EQ(json::fromRaw<MusicSource>("spotify"), MusicSource::spotify);
}

TEST(MusicAccess, StatusCodesMapToStates)
{
    // Success is 0 exactly: the positive 1 is unavailable, just like -1712. Consent still to be
    // asked for and consent refused are separate states and must not be merged.
    const std::pair<qint32, MusicAccess> cases[] = {
        {0, MusicAccess::connected},
        {-1744, MusicAccess::needsConsent},
        {-1743, MusicAccess::denied},
        {-600, MusicAccess::notRunning},
        {-1712, MusicAccess::unavailable},
        {1, MusicAccess::unavailable},
    };
    for (const auto& [status, access] : cases)
        EXPECT_EQ(musicAccess(status), access) << status;
}

TEST(MusicRepeatMode, NextCyclesBackAfterThreeSteps)
{
    // No mode may follow itself, and three steps must lead back, so each mode lies on a cycle of
    // exactly three. A cycle of two would fail the second check, since three steps would end on
    // the other mode.
    for (auto mode : Music::allRepeatModes) {
        EXPECT_NE(Music::next(mode), mode);
        EXPECT_EQ(Music::next(Music::next(Music::next(mode))), mode);
    }
    EXPECT_EQ(Music::next(MusicRepeatMode::off), MusicRepeatMode::all);
    EXPECT_EQ(Music::title(MusicRepeatMode::one), "Repeat one");
}

TEST(NowPlaying, PositionAdvancesWhilePlayingUpToTheDuration)
{
    platform::clock::ManualClock clock;
    // Samples are placed relative to this reading, on the same continuous clock that position() is
    // given.
    const double now = clock.continuous();
    struct Case {
        const char* name;
        bool playing;
        double elapsed;
        std::optional<double> duration;
        std::optional<double> sampledAgo;
        double position;
    };
    // While playing, the position is the elapsed time plus the age of the sample, capped at the
    // duration: 100 + 30 = 130, but 100 + 90 = 190 becomes 180. A paused track ignores the age yet
    // is still capped. A sample 20 seconds in the future must not turn the position back to 80,
    // and without a duration or a sample the position stays at the elapsed time.
    const Case cases[] = {
        {"playing, capped", true, 100, 180, 90, 180},
        {"playing, advancing", true, 100, 180, 30, 130},
        {"paused, old sample", false, 100, 180, 500, 100},
        {"paused past the end", false, 200, 180, 5, 180},
        {"sample in the future", true, 100, 180, -20, 100},
        {"no duration", true, 100, std::nullopt, 30, 100},
        {"no sample", true, 100, 180, std::nullopt, 100},
    };
    for (const auto& c : cases) {
        NowPlaying reading;
        reading.isPlaying = c.playing;
        reading.elapsed = c.elapsed;
        reading.duration = c.duration;
        if (c.sampledAgo)
            reading.sampledAt = now - *c.sampledAgo;
        EXPECT_DOUBLE_EQ(reading.position(clock), c.position) << c.name;
    }
    // Elapsed is left at its default here, so the 12 comes entirely from the clock moving on after
    // the sample was taken.
    NowPlaying sampled;
    sampled.isPlaying = true;
    sampled.duration = 300;
    sampled.sampledAt = clock.continuous();
    clock.advance(12);
    EXPECT_DOUBLE_EQ(sampled.position(clock), 12);
    EXPECT_EQ(NowPlaying{}, NowPlaying{});
    sampled.artwork = QByteArray("x");
    EXPECT_NE(sampled, NowPlaying{});
}

TEST(MusicTrackLink, OnlyHttpsLinksOnThePlayersOwnHostPass)
{
    struct Case {
        MusicSource source;
        QString text;
        QString link; // empty: no link
    };
    // A track id is exactly 22 letters and digits. The rows below try 21 and 23 characters, and
    // then a dash and an underscore at the right length, so that only the character can be the
    // reason for refusal.
    const QString id22 = "4uLU6hMCjMI75M1A2tKUQC";
    // The short track form becomes a web link, but only for Spotify; the last row gives the same
    // text to Apple Music and gets nothing. Web links pass unchanged, query included, when they
    // use https, carry no user name and match the source's host in full, not just at its start. An
    // explicit port 443 is accepted, 8443 is not. For Spotify the path matters too: a track passes
    // and an album does not.
    const Case cases[] = {
        {MusicSource::spotify, "spotify:track:" + id22, "https://open.spotify.com/track/" + id22},
        {MusicSource::spotify, "spotify:track:" + id22.left(21), {}},
        {MusicSource::spotify, "spotify:track:" + id22 + "x", {}},
        {MusicSource::spotify, "spotify:track:4uLU6hMCjMI75M1A2tK-QC", {}},
        {MusicSource::spotify, "spotify:track:4uLU6hMCjMI75M1A2tK_QC", {}},
        {MusicSource::spotify, "spotify:episode:" + id22, {}},
        {MusicSource::spotify, "https://open.spotify.com/album/1", {}},
        {MusicSource::spotify, "https://open.spotify.com/track/1?si=2", "https://open.spotify.com/track/1?si=2"},
        {MusicSource::spotify, "https://user@open.spotify.com/track/1", {}},
        {MusicSource::spotify, "https://music.apple.com/track/1", {}},
        {MusicSource::appleMusic, "https://music.apple.com/us/album/x?i=1", "https://music.apple.com/us/album/x?i=1"},
        {MusicSource::appleMusic, "https://music.apple.com:443/us/song/1", "https://music.apple.com:443/us/song/1"},
        {MusicSource::appleMusic, "https://music.apple.com:8443/us/song/1", {}},
        {MusicSource::appleMusic, "http://music.apple.com/us/song/1", {}},
        {MusicSource::appleMusic, "https://me:pw@music.apple.com/us/song/1", {}},
        {MusicSource::appleMusic, "https://MUSIC.apple.com.evil.example/", {}},
        {MusicSource::appleMusic, "file:///etc/passwd", {}},
        {MusicSource::appleMusic, "not a link", {}},
        {MusicSource::appleMusic, "spotify:track:" + id22, {}},
    };
    for (const auto& c : cases) {
        const auto link = MusicTrackLink::url(c.text, c.source);
        // No link is compared as an empty string, which is what the rows with {} expect. The fully
        // encoded form keeps the percent escapes visible, so a change in escaping fails the test.
        EXPECT_EQ((link ? link->toString(QUrl::FullyEncoded) : QString()).toStdString(), c.link.toStdString())
            << c.text.toStdString();
    }
}

TEST(MusicTrackLink, AlbumSearchEncodesTheTermsArtistFirst)
{
    struct Case {
        std::optional<QString> album;
        std::optional<QString> artist;
        MusicSource source;
        QString link;
    };
    // The search text is the artist, a space and the album; without an artist it is the album
    // alone, with no leading space. A blank or missing album gives no link even when the artist is
    // known. In a query, "&" would end the term, "#" would start the fragment and "+" can be read
    // as a space, so "A+B" must become "A%2BB". In Spotify's path the "?" is escaped while the
    // slash stays.
    const Case cases[] = {
        {"Blue", "Joni", MusicSource::appleMusic, "https://music.apple.com/search?term=Joni%20Blue"},
        {"Blue", "Joni", MusicSource::spotify, "https://open.spotify.com/search/Joni%20Blue"},
        {"Blue", std::nullopt, MusicSource::spotify, "https://open.spotify.com/search/Blue"},
        {"Rock & Roll #1", "A+B", MusicSource::appleMusic,
            "https://music.apple.com/search?term=A%2BB%20Rock%20%26%20Roll%20%231"},
        {"a/b?c", std::nullopt, MusicSource::spotify, "https://open.spotify.com/search/a/b%3Fc"},
        {"   \n", "Joni", MusicSource::appleMusic, {}},
        {std::nullopt, "Joni", MusicSource::spotify, {}},
    };
    for (const auto& c : cases) {
        const auto link = MusicTrackLink::albumSearch(c.album, c.artist, c.source);
        EXPECT_EQ((link ? link->toString(QUrl::FullyEncoded) : QString()).toStdString(), c.link.toStdString())
            << c.album.value_or("-").toStdString();
    }
}

TEST(MusicAppearance, DecodesKeyByKeyAndFailsWhole)
{
    struct Case {
        const char* json;
        std::optional<MusicAppearance> decoded;
    };
    // The expected values start from the defaults and change only the fields named in the JSON, so
    // every other field is checked to keep its default.
    MusicAppearance noBars;
    noBars.showsWaveform = false;
    MusicAppearance vinyl;
    vinyl.style = MusicArtworkStyle::vinyl;
    vinyl.signalStyle = MusicSignalStyle::spectrum;
    vinyl.showsExtraControls = true;
    // Absent keys keep their defaults and unknown ones such as "extra" are ignored, but one bad
    // value under a known key rejects the whole object. Types are strict: 1 is not taken for true,
    // nor true for a style. An array is refused even when empty, unlike an empty object.
    const Case cases[] = {
        {"{}", MusicAppearance{}},
        {R"({"showsWaveform":false})", noBars},
        {R"({"style":"vinyl","signalStyle":"spectrum","showsExtraControls":true,"extra":1})", vinyl},
        {R"({"style":"disc"})", std::nullopt},
        {R"({"movesArtwork":1})", std::nullopt},
        {R"({"signalStyle":true})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode<MusicAppearance>(QByteArray(c.json)), c.decoded) << c.json;
    // The signal style is still at its default here; the switched-off waveform alone makes the
    // visualization read as off.
    EXPECT_EQ(noBars.visualization(), MusicSignalStyle::off);
    // Every field is written, defaults included. The text is compared as a whole, so the order of
    // the keys counts as well.
    EXPECT_EQ(encode(MusicAppearance{}),
        R"({"style":"cover","movesArtwork":false,"showsWaveform":true,"signalStyle":"motion","showsExtraControls":false})");
}

TEST(MusicAppearance, VisualizationWritesBothFields)
{
    MusicAppearance a;
    a.setVisualization(MusicSignalStyle::spectrum);
    EXPECT_TRUE(a.showsWaveform);
    EXPECT_EQ(a.signalStyle, MusicSignalStyle::spectrum);
    // Off is kept in the flag, not in the style: showsWaveform becomes false and the style returns
    // to motion. The earlier spectrum choice is therefore not remembered.
    a.setVisualization(MusicSignalStyle::off);
    EXPECT_FALSE(a.showsWaveform);
    EXPECT_EQ(a.signalStyle, MusicSignalStyle::motion);
    EXPECT_EQ(a.visualization(), MusicSignalStyle::off);
}

TEST(MusicAppearance, LoadsPerSurfaceAndFallsBackToTheDefault)
{
    auto defaults = platform::defaults::Defaults::isolated(test::TestEnvironment::current().makeFolder("defaults"));
    MusicAppearance vinyl;
    vinyl.style = MusicArtworkStyle::vinyl;
    vinyl.save(*defaults, MusicSurface::notch);
    EXPECT_EQ(MusicAppearance::load(*defaults, MusicSurface::notch), vinyl);
    // Each surface has its own key, so saving for the notch leaves the desktop at its default.
    EXPECT_EQ(MusicAppearance::load(*defaults, MusicSurface::desktop), MusicAppearance{});
    EXPECT_EQ(defaults->type("vesk-music-appearance-notch"), platform::defaults::Defaults::Type::data);

    // The style is valid, but the text "no" is not a boolean, so loading gives the full default
    // and not a vinyl with one field repaired.
    defaults->setData("vesk-music-appearance-desktop", R"({"style":"vinyl","movesArtwork":"no"})");
    EXPECT_EQ(MusicAppearance::load(*defaults, MusicSurface::desktop), MusicAppearance{});
    defaults->setData("vesk-music-appearance-desktop", "not json");
    EXPECT_EQ(MusicAppearance::load(*defaults, MusicSurface::desktop), MusicAppearance{});
    // This JSON would decode, but it is stored as text while save() writes data. A value of the
    // wrong stored type counts as absent.
    defaults->setText("vesk-music-appearance-desktop", R"({"style":"vinyl"})");
    EXPECT_EQ(MusicAppearance::load(*defaults, MusicSurface::desktop), MusicAppearance{});
}

} // namespace
} // namespace vesk
