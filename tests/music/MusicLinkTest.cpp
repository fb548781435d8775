/*
 * Checks how the link turns player replies into readings and playback actions into events, without
 * a real player. Each request is queued on the actor and answers through a callback, so the
 * fixture's read() and perform() drain the queue before looking at the result. FakePlayer supplies
 * replies under keys such as "track/pnam" and records what was sent, which lets tests assert both
 * the outcome and the traffic. Time comes from a manual clock, so sample times compare exactly and
 * the cover retry can be stepped to its limit. Authorization is tested on a second link built
 * without the fake sender.
 */
#include "app/music/MusicLink.h"
#include "app/music/MusicLinkError.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/players/SimulatedPlayers.h"
#include "tests/music/FakePlayer.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk {

// GoogleTest finds this by argument-dependent lookup, so it stands in the named namespace and not
// in the unnamed one below. Absent texts print as "-" and absent numbers as -1. The sample time
// and artwork print as present or not, so two readings that differ only in those values look alike
// in a failure message.
void PrintTo(const NowPlaying& r, std::ostream* os)
{
    *os << "{" << r.title.value_or("-").toStdString() << " | " << r.artist.value_or("-").toStdString() << " | "
        << r.album.value_or("-").toStdString() << " playing " << r.isPlaying << " live " << r.isLiveStream
        << " elapsed " << r.elapsed << " duration " << r.duration.value_or(-1) << " sampled " << r.sampledAt.has_value()
        << " shuffle " << (r.shuffle ? int(*r.shuffle) : -1) << " repeat " << (r.repeatMode ? int(*r.repeatMode) : -1)
        << " track " << r.trackURL.value_or(QUrl()).toString().toStdString() << " cover "
        << r.coverURL.value_or(QUrl()).toString().toStdString() << " art " << r.artwork.has_value() << "}";
}

namespace {

using platform::players::Descriptor;
using platform::players::four;
using platform::players::Reply;

// A QImage of a given size starts with undefined pixels, hence the fill. The buffer has to be open
// for writing before save() can use it.
QByteArray jpeg(int side, QColor colour = Qt::darkCyan)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Spotify's codes are the MPRIS property names folded to four bytes.
QString spotifyKey(const char* level, const char* property)
{
    return QString::fromLatin1(level) + "/" + platform::players::fourText(four(property));
}

class MusicLinkTest : public ::testing::Test {
protected:
    // The callback writes to a local by reference, which is sound because the drain runs it before
    // this returns. If it never ran, the result would hold neither a reading nor an error.
    MusicLink::ReadResult read(MusicSource source)
    {
        MusicLink::ReadResult result;
        link.read(42, source, [&](MusicLink::ReadResult r) { result = std::move(r); });
        actor.drain();
        return result;
    }
    // A null pointer means success, so a callback that never came would look like success too; the
    // answered flag tells the two apart.
    std::exception_ptr perform(PlaybackAction action, MusicSource source)
    {
        std::exception_ptr error;
        bool answered = false;
        link.perform(action, 42, source, [&](std::exception_ptr e) {
            error = e;
            answered = true;
        });
        actor.drain();
        EXPECT_TRUE(answered);
        return error;
    }
    // Baseline answers that a test then overrides key by key. The tables below show "kPSP" read as
    // playing and "kPSp" as not playing, while "kPSS" ends the read early.
    void playing(const char* state = "kPSP")
    {
        player.set("app/pPlS", Descriptor::enumerated(four(state)));
        player.set("track/pnam", Descriptor::text("Song"));
        player.set("track/pArt", Descriptor::text("Artist"));
        player.set("track/pAlb", Descriptor::text("Album"));
    }

    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor actor;
    platform::players::SimulatedPlayers players;
    test::FakePlayer player;
    // Members are built in declaration order, so the objects passed in here must stay above this
    // line. The lambda goes through this to the player member, so assigning player = {} between
    // cases resets the fake without rebuilding the link.
    MusicLink link{players, clock, actor, std::nullopt, [this](const MusicLink::Event& e) { return player(e); }};
};

TEST_F(MusicLinkTest, ReadingsFollowTheReadTable)
{
    struct Case {
        const char* name;
        MusicSource source;
        std::map<QString, Descriptor> answers;
        NowPlaying expected;
    };
    // For a stream, the trimmed stream title becomes the title and the track name moves to the
    // artist. The case also answers shuffle and repeat, yet neither is expected here: a live
    // stream drops them.
    NowPlaying radio;
    radio.title = "Radio X";
    radio.artist = "Song";
    radio.isPlaying = true;
    radio.isLiveStream = true;
    // When the stream title equals the track name, the artist is left empty so that the same text
    // does not appear twice.
    NowPlaying sameName = radio;
    sameName.title = "Song";
    sameName.artist.reset();

    // Spotify reports the length in milliseconds and the position in seconds: 200000 becomes 200,
    // and the position 250 is cut to that length. Its repeat is a plain boolean, with true read as
    // all, and its track URI is turned into a web address.
    NowPlaying spotifyClamp;
    spotifyClamp.title = "Song";
    spotifyClamp.artist = "Artist";
    spotifyClamp.album = "Album";
    spotifyClamp.isPlaying = true;
    spotifyClamp.duration = 200;
    spotifyClamp.elapsed = 200;
    spotifyClamp.sampledAt = clock.continuous();
    spotifyClamp.shuffle = true;
    spotifyClamp.repeatMode = MusicRepeatMode::all;
    spotifyClamp.trackURL = QUrl("https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC");
    spotifyClamp.coverURL = QUrl("https://i.scdn.co/image/ab67");

    // Apple Music's length is already in seconds, and a position of 250 in a track of 200 is kept
    // as it is. The case answers both address keys, but neither may show up in the reading for
    // this source.
    NowPlaying musicLong = spotifyClamp;
    musicLong.elapsed = 250;
    musicLong.coverURL.reset();
    musicLong.trackURL.reset();
    musicLong.repeatMode = MusicRepeatMode::one;
    musicLong.shuffle = false;
    musicLong.isPlaying = false;

    // A stream title alone does not make a live stream: a track length of 200 keeps it an ordinary
    // track, with a duration and a sample time. The station name still takes the title.
    NowPlaying titledTrack;
    titledTrack.title = "Station";
    titledTrack.artist = "Song";
    titledTrack.isPlaying = true;
    titledTrack.duration = 200;
    titledTrack.sampledAt = clock.continuous();
    titledTrack.elapsed = 0; // a failed position reads as 0

    const Case cases[] = {
        {"a radio stream", MusicSource::appleMusic,
            {{"app/pStT", Descriptor::text("  Radio X\n")}, {"app/pShE", Descriptor::boolean(true)},
                {"app/pRpt", Descriptor::enumerated(four("kAll"))}},
            radio},
        {"a stream named like its track", MusicSource::appleMusic, {{"app/pStT", Descriptor::text("Song")}}, sameName},
        {"Spotify, position past the end", MusicSource::spotify,
            {{"track/pDur", Descriptor::real(200000)}, {"app/pPos", Descriptor::real(250)},
                {spotifyKey("app", "Shuffle"), Descriptor::boolean(true)},
                {spotifyKey("app", "LoopStatus"), Descriptor::boolean(true)},
                {spotifyKey("track", "xesam:url"), Descriptor::text("spotify:track:4uLU6hMCjMI75M1A2tKUQC")},
                {"track/aUrl", Descriptor::text("https://i.scdn.co/image/ab67")}},
            spotifyClamp},
        {"Music, position past the end", MusicSource::appleMusic,
            {{"app/pPlS", Descriptor::enumerated(four("kPSp"))}, {"track/pDur", Descriptor::real(200)},
                {"app/pPos", Descriptor::real(250)}, {"app/pShE", Descriptor::boolean(false)},
                {"app/pRpt", Descriptor::enumerated(four("kRp1"))},
                {"track/pURL", Descriptor::text("http://music.apple.com/x")},
                {"track/aUrl", Descriptor::text("https://i.scdn.co/image/ab67")}},
            musicLong},
        {"a stream title on a track with a length", MusicSource::appleMusic,
            {{"app/pStT", Descriptor::text("Station")}, {"track/pDur", Descriptor::real(200)},
                {"app/pPos", Descriptor::real(std::numeric_limits<double>::quiet_NaN())}},
            titledTrack},
    };
    for (const auto& c : cases) {
        // The reset comes first and the case's answers last, so nothing leaks from the previous
        // case and a case can override the baseline, as the paused one does with "app/pPlS".
        player = {};
        playing();
        for (const auto& [key, value] : c.answers)
            player.set(key, value);
        const auto result = read(c.source);
        ASSERT_FALSE(result.error) << c.name;
        EXPECT_EQ(result.reading, c.expected) << c.name;
    }
}

TEST_F(MusicLinkTest, StoppedOrGonePlayersEndTheReadAtTheFirstStep)
{
    playing("kPSS");
    auto result = read(MusicSource::spotify);
    // Stopped is a valid, empty reading, unlike the absent reading below, which comes with an
    // error. One event was enough to find out: no track details are requested.
    EXPECT_EQ(result.reading, NowPlaying{});
    EXPECT_EQ(player.sent.size(), 1u);

    player.gone = true;
    result = read(MusicSource::appleMusic);
    EXPECT_FALSE(result.reading);
    EXPECT_THROW(std::rethrow_exception(result.error), platform::players::PlayerError);

    // Also clears gone, so this case reaches the reply handling. The reply reports success but
    // carries no value, which counts as an error for the state query.
    player = {};
    player.answers["app/pPlS"] = Reply{{{four("errn"), Descriptor::integer(0)}}};
    result = read(MusicSource::appleMusic);
    // An exception of another type escapes this catch and GoogleTest reports it as a failure.
    try {
        std::rethrow_exception(result.error);
    } catch (const MusicLinkError& e) {
        EXPECT_EQ(e.code, MusicLinkError::noResult);
    }
}

TEST_F(MusicLinkTest, ErrnZeroIsSuccessAndOtherErrnLeavesTheFieldOut)
{
    playing();
    // Both replies carry a text value and differ in the error number. Zero lets the value through;
    // -1728 discards "Artist" although it is present, and the rest of the reading still stands.
    player.answers["track/pnam"] =
        Reply{{{four("errn"), Descriptor::integer(0)}, {four("----"), Descriptor::text("Song")}}};
    player.answers["track/pArt"] =
        Reply{{{four("errn"), Descriptor::integer(-1728)}, {four("----"), Descriptor::text("Artist")}}};
    const auto result = read(MusicSource::spotify);
    ASSERT_TRUE(result.reading);
    EXPECT_EQ(result.reading->title, "Song");
    EXPECT_FALSE(result.reading->artist);
}

TEST_F(MusicLinkTest, MusicCoversAreCachedAndRetriedAfterFifteenSeconds)
{
    // Counts every cover request since the test began, because the player is not reset here; the
    // expected totals below are cumulative.
    const auto coverRequests = [&] {
        int n = 0;
        for (const auto& key : player.keysSent())
            n += key.startsWith("art/");
        return n;
    };
    playing();
    player.set("art/pPCT", Descriptor::data(jpeg(40)));
    auto first = read(MusicSource::appleMusic);
    ASSERT_TRUE(first.reading && first.reading->artwork);
    EXPECT_TRUE(QImage::fromData(*first.reading->artwork, "JPEG").width() == 40);
    EXPECT_EQ(coverRequests(), 2); // "pRaw" failed, "pPCT" gave it
    read(MusicSource::appleMusic);
    EXPECT_EQ(coverRequests(), 2);
    // A Spotify reading leaves the cache alone.
    read(MusicSource::spotify);
    EXPECT_EQ(read(MusicSource::appleMusic).reading->artwork, first.reading->artwork);

    // A new name misses the cache. Both formats are asked again, 2 + 2 = 4: the first returns
    // bytes that are no image and the second has no answer any more.
    player.set("track/pnam", Descriptor::text("Other song"));
    player.answers.erase("art/pPCT");
    player.set("art/pRaw", Descriptor::data("not an image"));
    EXPECT_FALSE(read(MusicSource::appleMusic).reading->artwork);
    EXPECT_EQ(coverRequests(), 4);
    // The failure is remembered as well: at 14.9 seconds nothing is asked, and at 15 the cover is
    // tried again. This time the first format works, so the total rises by one, to 5.
    clock.advance(14.9);
    read(MusicSource::appleMusic);
    EXPECT_EQ(coverRequests(), 4);
    clock.advance(0.1);
    player.set("art/pRaw", Descriptor::data(jpeg(30)));
    EXPECT_TRUE(read(MusicSource::appleMusic).reading->artwork);
    EXPECT_EQ(coverRequests(), 5);

    // No name: nothing is asked.
    player.answers.erase("track/pnam");
    player.set("track/pArt", Descriptor::text("Someone else"));
    EXPECT_FALSE(read(MusicSource::appleMusic).reading->artwork);
    EXPECT_EQ(coverRequests(), 5);
}

TEST_F(MusicLinkTest, CommandsFollowTheCommandTable)
{
    // The table pins down what is sent as well as the outcome. A seek to a negative or NaN
    // position is dropped silently, with no event and no error, whereas repeat one on Spotify
    // fails before anything is sent, since its boolean has no value for it.
    struct Case {
        const char* name;
        PlaybackAction action;
        MusicSource source;
        std::optional<qint32> error; // MusicLinkError code
        QString sent;                // the key of the one event sent; empty: nothing sent
        std::optional<Descriptor> data;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"seek", PlaybackAction::seek(12.5), MusicSource::spotify, {}, "app/pPos", Descriptor::real(12.5)},
        {"seek back", PlaybackAction::seek(-5), MusicSource::appleMusic, {}, {}, {}},
        {"seek nowhere", PlaybackAction::seek(nan), MusicSource::appleMusic, {}, {}, {}},
        {"Spotify shuffle", PlaybackAction::shuffle(true), MusicSource::spotify, {}, spotifyKey("app", "Shuffle"),
            Descriptor::boolean(true)},
        {"Spotify repeat all", PlaybackAction::repeatMode(MusicRepeatMode::all), MusicSource::spotify, {},
            spotifyKey("app", "LoopStatus"), Descriptor::boolean(true)},
        {"Spotify repeat one", PlaybackAction::repeatMode(MusicRepeatMode::one), MusicSource::spotify,
            MusicLinkError::notInDictionary, {}, {}},
        {"Music repeat one", PlaybackAction::repeatMode(MusicRepeatMode::one), MusicSource::appleMusic, {}, "app/pRpt",
            Descriptor::enumerated(four("kRp1"))},
        {"Music toggle", PlaybackAction::toggle(), MusicSource::appleMusic, {}, "hook/PlPs", {}},
        {"Spotify next", PlaybackAction::next(), MusicSource::spotify, {}, "spfy/Next", {}},
        {"Spotify previous", PlaybackAction::previous(), MusicSource::spotify, {}, "spfy/Prev", {}},
    };
    for (const auto& c : cases) {
        player = {};
        const auto error = perform(c.action, c.source);
        if (c.error) {
            try {
                std::rethrow_exception(error);
            } catch (const MusicLinkError& e) {
                EXPECT_EQ(e.code, *c.error) << c.name;
            } catch (...) {
                ADD_FAILURE() << c.name;
            }
        } else {
            EXPECT_FALSE(error) << c.name;
        }
        // Covers the refused command and the dropped seeks alike: in both, the player must have
        // seen nothing.
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(player.sent.empty()) << c.name;
            continue;
        }
        // An assertion and not an expectation, because the lines below index the first event.
        ASSERT_EQ(player.sent.size(), 1u) << c.name;
        EXPECT_EQ(test::FakePlayer::keyOf(player.sent[0]).toStdString(), c.sent.toStdString()) << c.name;
        // The pointer is null when the event has no data parameter, as for toggle, next and
        // previous; turning it into an optional lets absence be compared like a value.
        const Descriptor* data = player.sent[0].parameter(four("data"));
        EXPECT_EQ(data ? std::optional(*data) : std::nullopt, c.data) << c.name;
    }
}

TEST_F(MusicLinkTest, ACommandTheReplyRefusesThrowsItsNumber)
{
    player.gone = false;
    // A link of its own whose sender refuses every event. The number in the reply must arrive
    // unchanged as the error's code.
    MusicLink refusing{
        players, clock, actor, std::nullopt, [](const MusicLink::Event&) { return Reply::error(-1743); }};
    std::exception_ptr error;
    refusing.perform(PlaybackAction::toggle(), 42, MusicSource::spotify, [&](std::exception_ptr e) { error = e; });
    actor.drain();
    try {
        std::rethrow_exception(error);
    } catch (const MusicLinkError& e) {
        EXPECT_EQ(e.code, -1743);
    }
}

TEST_F(MusicLinkTest, AuthorizeMapsTheStatusOfThePlayers)
{
    // Built without a sender, so the answers come from the simulated players and the status set on
    // them.
    MusicLink real{players, clock, actor};
    players.addPlayer("spotify", 42);
    const std::pair<qint32, MusicAccess> cases[] = {
        {0, MusicAccess::connected}, {-1744, MusicAccess::needsConsent}, {-1743, MusicAccess::denied}};
    for (const auto& [status, access] : cases) {
        players.setAuthorizationStatus(status);
        // Fresh for each status, so a callback that never ran cannot pass on the previous answer.
        std::optional<MusicAccess> got;
        real.authorize(42, MusicSource::spotify, true, [&](MusicAccess a) { got = a; });
        actor.drain();
        EXPECT_EQ(got, access) << status;
    }
    // The loop leaves the status at -1743, which would map to denied. Both calls must answer
    // notRunning instead: 7 was never added, and 42 was added as Spotify, not as Apple Music.
    std::optional<MusicAccess> other;
    real.authorize(7, MusicSource::spotify, false, [&](MusicAccess a) { other = a; });
    real.authorize(42, MusicSource::appleMusic, false, [&](MusicAccess a) { EXPECT_EQ(a, MusicAccess::notRunning); });
    actor.drain();
    EXPECT_EQ(other, MusicAccess::notRunning);
}

TEST(MusicLinkClean, TrimsAndCutsAtTwoHundredCharacters)
{
    // The limit counts characters as a reader sees them, not code units. 201 flags are 804 units
    // and are cut to 800 without splitting one; 200 accented letters are 400 units and pass whole.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAC\xF0\x9F\x87\xB7"); // one character, four code units
    const QString e = QString::fromUtf8("e\xCC\x81");                           // one character, two code units
    EXPECT_EQ(MusicLink::clean(" \n\t "), std::nullopt);
    EXPECT_EQ(MusicLink::clean(std::nullopt), std::nullopt);
    EXPECT_EQ(MusicLink::clean("  Song\n"), "Song");
    EXPECT_EQ(MusicLink::clean(flag.repeated(201)), flag.repeated(200));
    EXPECT_EQ(MusicLink::clean(e.repeated(200)), e.repeated(200));
    EXPECT_EQ(MusicLink::clean(QString(250, 'a')), QString(200, 'a'));
}

} // namespace
} // namespace vesk
