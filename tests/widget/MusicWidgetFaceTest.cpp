// The music widget's record player per family: record and title sizes, the status line, the
// player's name, the hint, playhead and seek buttons, the toggle's colours, the volume strip and
// its disabled buttons, and renders in both schemes and finishes.
#include "app/desktop-music/views/VinylArtwork.h"
#include "app/intents/WidgetMusicIntent.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/FinishPalette.h"
#include "tests/widget/FaceRender.h"
#include "tests/widget/MusicFaceFixture.h"
#include "widget/GallerySleeve.h"
#include "widget/MusicWidgetFace.h"
#include "widget/MusicWidgetPlayhead.h"
#include "widget/WidgetGlyphButton.h"
#include "widget/WidgetRecordPlayer.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;

namespace {

// Light and full colour are the defaults, so a test names a scheme or mode only where it matters
// to the case.
WidgetEnvironment environment(
    WidgetFamily family, ColorScheme scheme = ColorScheme::light, RenderingMode mode = RenderingMode::fullColor)
{
    return WidgetEnvironment{family, scheme, mode, true};
}

// Keeps the buttons' order, so one comparison with a list checks the number of buttons, their
// glyphs and their sequence together.
QStringList symbols(const std::vector<WidgetGlyphButton*>& buttons)
{
    QStringList list;
    for (const auto* button : buttons)
        list << button->look().symbol;
    return list;
}

// Maps the child's corner through its parents into the face's coordinates, which the rendered
// image is sampled in; a nested widget's own position would be relative to its parent only. The
// face must be an ancestor of the child. A 29 by 29 button at (100, 50) has its centre at (114.5,
// 64.5), hence the floating-point rectangle.
QPointF centreIn(const QWidget& face, const QWidget& child)
{
    return QRectF(child.mapTo(&face, QPoint(0, 0)), QSizeF(child.size())).center();
}

// Works on its own copy of the entry and hands that back. The entry must already hold a sample, as
// those from the fixture's playing() do, because the optional is dereferenced without a check.
VeskEntry withFinish(VeskEntry entry, VeskFinish finish, VeskAppearance appearance)
{
    entry.sample->finish = finish;
    entry.sample->appearance = appearance;
    return entry;
}

} // namespace

TEST(WidgetRecordPlayer, EachFamilyDrawsItsRecordTextsPlayheadAndTransport)
{
    struct Case {
        WidgetFamily family;
        double record, title;
        bool status;
        const char* player;
        bool playhead, times;
        QStringList transport;
    };
    // Both lists hold the pause glyph because the entry is playing. The longer one puts a seek
    // button at each end, which moves the toggle from index 1 to index 2.
    const QStringList three{"backward.end.fill", "pause.fill", "forward.end.fill"};
    const QStringList five{"gobackward.10", "backward.end.fill", "pause.fill", "forward.end.fill", "goforward.10"};
    // Small leaves out the status line, the player's name and the playhead, and with them the seek
    // buttons. Medium draws the playhead as a bar only; large adds the times beside it.
    const Case cases[] = {
        {WidgetFamily::small, 37, 14, false, "", false, false, three},
        {WidgetFamily::medium, 58, 17, true, "Spotify", true, false, five},
        {WidgetFamily::large, 116, 24, true, "Spotify", true, true, five},
    };
    test::MusicFaceFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.family).toStdString());
        MusicWidgetFace face(fixture.sources);
        // The fixture's defaults give a playing record 65 s into 210 s. That is a usable position,
        // which the playhead and the seek buttons of the two larger families depend on.
        test::renderFace(face, fixture.playing(QStringLiteral("Tide Lines"), QStringLiteral("Ora Vey")),
            environment(c.family), QStringLiteral("music-playing-") + rawText(c.family));
        const WidgetRecordPlayer& player = face.player();
        EXPECT_EQ(player.record().width(), int(c.record));
        EXPECT_EQ(player.title().text(), QStringLiteral("Tide Lines"));
        EXPECT_EQ(player.title().style().size, c.title);
        EXPECT_TRUE(player.title().isVisibleTo(&face));
        EXPECT_EQ(player.detail().text(), QStringLiteral("Ora Vey"));
        EXPECT_EQ(player.detail().style().size, c.family == WidgetFamily::small ? 10 : 12);
        EXPECT_EQ(player.showsStatus(), c.status);
        EXPECT_EQ(player.playerLabel().text(), QString::fromUtf8(c.player));
        EXPECT_EQ(player.playhead().drawn(), c.playhead);
        EXPECT_EQ(player.playhead().isVisibleTo(&face), c.playhead);
        EXPECT_EQ(player.playhead().showsTimes(), c.times);
        EXPECT_EQ(symbols(player.transport()), c.transport);
        // Small has three buttons with the toggle in the middle at index 1; the other families
        // have five with it at index 2.
        const WidgetGlyphButton& toggle = *player.transport()[c.family == WidgetFamily::small ? 1 : 2];
        EXPECT_EQ(toggle.intent().name, WidgetMusicIntent::name);
        // The accessible name says what pressing will do, not the present state: a playing record
        // offers "Pause Music".
        EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Pause Music"));
        // The buttons stand inside the face.
        for (const auto* button : player.transport())
            EXPECT_TRUE(QRect(QPoint(), face.size()).contains(QRect(button->mapTo(&face, QPoint()), button->size())));
        // Disc sizes: the toggle's and the others'.
        const double toggleDisc = c.family == WidgetFamily::large ? 43 : 29;
        // Small and medium share their disc sizes, 29 for the toggle and 26 for its neighbours;
        // only large goes up, to 43 and 34.
        const double other = c.family == WidgetFamily::large ? 34 : 26;
        EXPECT_EQ(toggle.look().frame, QSizeF(toggleDisc, toggleDisc));
        EXPECT_EQ(player.transport()[0]->look().frame, QSizeF(other, other));
        EXPECT_EQ(face.url(), QUrl(QStringLiteral("telvar-vesk://open/music")));
    }
}

TEST(WidgetRecordPlayer, WithoutAReadingTheHintStandsAndNoTransport)
{
    test::MusicFaceFixture fixture;
    struct Case {
        WidgetFamily family;
        const char* hint;
        int lines;
    };
    // Small gets a short hint of its own, while medium and large share one text and differ in the
    // lines it may take, two against three.
    const Case cases[] = {
        {WidgetFamily::small, "Open Tallowmere", 2},
        {WidgetFamily::medium, "Choose your music player or Spotify in Tallowmere.", 2},
        {WidgetFamily::large, "Choose your music player or Spotify in Tallowmere.", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        MusicWidgetFace face(fixture.sources);
        test::renderFace(face, fixture.silent(), environment(c.family, ColorScheme::dark),
            QStringLiteral("music-no-reading-") + rawText(c.family));
        EXPECT_EQ(face.player().title().text(), QStringLiteral("Connect a player"));
        EXPECT_EQ(face.player().detail().text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(face.player().detail().lines(), c.lines);
        EXPECT_EQ(face.player().detail().style().weight, QFont::Normal);
        // With no music there is nothing to control, so the buttons are absent altogether and not
        // merely disabled.
        EXPECT_TRUE(face.player().transport().empty());
        EXPECT_FALSE(face.player().playhead().drawn());
        EXPECT_FALSE(face.player().showsStatus());
    }
}

TEST(WidgetRecordPlayer, TheDetailLeavesOutWhatTheStatusSays)
{
    // The null string expected here equals an empty one in Qt's comparison, so the check asks for
    // no text and does not care which of the two comes back.
    for (const char* status : {"Playing", "Paused", "No track playing", ""})
        EXPECT_EQ(
            WidgetRecordPlayer::detailText(InstrumentReading{"Title", status, std::nullopt, {}}, WidgetFamily::medium),
            QString())
            << status;
    // Only a detail that is exactly a status text is dropped. "Playing Cards" merely begins with
    // one and has to survive as an artist's name.
    EXPECT_EQ(WidgetRecordPlayer::detailText(
                  InstrumentReading{"Title", "Playing Cards", std::nullopt, {}}, WidgetFamily::small),
        QStringLiteral("Playing Cards"));

    // A paused record shows the paused line and the play glyph; no state shows neither.
    test::MusicFaceFixture fixture;
    // The same face is rendered again and again below, so each step also shows that a new entry
    // replaces what the last one left, such as the status line or the seek buttons.
    MusicWidgetFace face(fixture.sources);
    test::renderFace(face, fixture.playing("Tide Lines", "Paused", false), environment(WidgetFamily::medium));
    EXPECT_TRUE(face.player().showsStatus());
    EXPECT_EQ(face.player().transport()[2]->look().symbol, QStringLiteral("play.fill"));
    EXPECT_EQ(face.player().transport()[2]->accessibleName(), QStringLiteral("Play Music"));
    // The artist here reads "Paused", the same as the status line, so the detail is hidden to
    // avoid saying it twice.
    EXPECT_FALSE(face.player().detail().isVisibleTo(&face));
    // An unset playing state means unknown, not paused: the status line goes, while the toggle
    // falls back to offering play.
    test::renderFace(face, fixture.playing("Tide Lines", "Ora Vey", std::nullopt), environment(WidgetFamily::medium));
    EXPECT_FALSE(face.player().showsStatus());
    EXPECT_EQ(face.player().transport()[2]->look().symbol, QStringLiteral("play.fill"));
    // Without a position there is no playhead and no seeking.
    test::renderFace(
        face, fixture.playing("Tide Lines", "Ora Vey", true, std::nullopt), environment(WidgetFamily::large));
    EXPECT_FALSE(face.player().playhead().drawn());
    // Without the two seek buttons even large has only three, so the toggle would now be at index
    // 1.
    EXPECT_EQ(face.player().transport().size(), 3u);
    // A position the playhead cannot use draws no row while the seek buttons stay.
    test::renderFace(face, fixture.playing("Tide Lines", "Ora Vey", true, 10, 0), environment(WidgetFamily::large));
    // The duration of 0 gives the playhead no range to draw in, although the entry does carry a
    // position.
    EXPECT_FALSE(face.player().playhead().drawn());
    EXPECT_EQ(face.player().transport().size(), 5u);
}

TEST(WidgetRecordPlayer, TheToggleTakesTheFinishInFullColourOnly)
{
    struct Case {
        VeskFinish finish;
        RenderingMode mode;
        // Stays an invalid colour in the accented case, where the branch below checks the button's
        // look and never reads this field.
        QColor disc;
    };
    // Supplies the expected ink for the monochrome case. It is built with the dark scheme because
    // the entry and the environment below are both dark.
    const WidgetPalette dark{ColorScheme::dark, VeskFinish::monochrome};
    const Case cases[] = {
        {VeskFinish::graphite, RenderingMode::fullColor, VeskFinishColors::yellow()},
        {VeskFinish::monochrome, RenderingMode::fullColor, dark.ink()},
        {VeskFinish::graphite, RenderingMode::accented, QColor()},
    };
    test::MusicFaceFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawText(c.finish).toUtf8()) + " " + rawText(c.mode).toStdString());
        MusicWidgetFace face(fixture.sources);
        const VeskEntry entry = withFinish(fixture.playing("Tide Lines", "Ora Vey"), c.finish, VeskAppearance::dark);
        const QImage image = test::renderFace(face, entry, environment(WidgetFamily::medium, ColorScheme::dark, c.mode),
            QStringLiteral("music-toggle-") + rawText(c.finish) + QLatin1Char('-') + rawText(c.mode));
        const WidgetGlyphButton& toggle = *face.player().transport()[2];
        // A point on the disc beside the glyph.
        const QColor seen = test::pixelAt(image, centreIn(face, toggle) + QPointF(0, 11));
        if (c.mode == RenderingMode::fullColor) {
            // Adds up the differences of the three channels and leaves a little room for blending
            // and rounding: 3 in each channel makes 9 and passes, 4 in each makes 12 and fails.
            EXPECT_LT(std::abs(seen.red() - c.disc.red()) + std::abs(seen.green() - c.disc.green())
                    + std::abs(seen.blue() - c.disc.blue()),
                12)
                << seen.name().toStdString();
            EXPECT_FALSE(toggle.look().ring);
        } else {
            // Tinted: a faint disc of the primary colour under the primary glyph, no ring.
            EXPECT_EQ(toggle.look().glyph, face.look().foreground);
            // Stops the test here if there is no disc, because the next line dereferences the
            // optional.
            ASSERT_TRUE(toggle.look().disc);
            EXPECT_NEAR(toggle.look().disc->alphaF(), 0.09, 0.01);
            EXPECT_FALSE(toggle.look().ring);
            // Yellow has far more red than blue, while a neutral tint has about as much of both,
            // so a small difference rules the finish's colour out.
            EXPECT_LT(seen.red() - seen.blue(), 60) << "not the finish's yellow";
        }
        // Previous and next wear a ring; the seek buttons have no disc.
        EXPECT_TRUE(face.player().transport()[1]->look().ring);
        EXPECT_FALSE(face.player().transport()[0]->look().disc);
    }
}

TEST(WidgetRecordPlayer, TheVolumeStripReadsTheLevelAndOffersOnlyWhatTheOutputAllows)
{
    // The last three flags follow the order of the strip's buttons: lower, mute, raise.
    struct Case {
        AudioState sound;
        const char* level;
        const char* muteSymbol;
        const char* muteLabel;
        bool lower, mute, raise;
    };
    using F = test::MusicFaceFixture;
    // The level is rounded to whole percent, so 0.456 reads "46%". Being muted takes precedence
    // over the number, and an unknown level reads "Volume" but leaves the buttons usable. An
    // output whose level cannot be set loses lower and raise and keeps mute. An unknown mute state
    // does the opposite, and shows the glyph and label of an output that is not muted.
    const Case cases[] = {
        {F::sound(0.456, false), "46%", "speaker.wave.2.fill", "Mute Output", true, true, true},
        {F::sound(0.456, true), "Muted", "speaker.slash.fill", "Unmute Output", true, true, true},
        {F::sound(std::nullopt, false), "Volume", "speaker.wave.2.fill", "Mute Output", true, true, true},
        {F::sound(0.3, false, false, true), "30%", "speaker.wave.2.fill", "Mute Output", false, true, false},
        // Mute that can be set but not read would fail in the intent: it is not offered.
        {F::sound(0.3, std::nullopt, true, true), "30%", "speaker.wave.2.fill", "Mute Output", true, false, true},
    };
    test::MusicFaceFixture fixture;
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        MusicWidgetFace face(fixture.sources);
        VeskEntry entry = fixture.playing("Tide Lines", "Ora Vey");
        entry.sound = c.sound;
        // The running number gives each case a render name of its own, music-volume-1 to
        // music-volume-5; the level would not do, as two cases read "30%".
        test::renderFace(face, entry, environment(WidgetFamily::large), QStringLiteral("music-volume-%1").arg(++i));
        EXPECT_EQ(face.player().levelLabel().text(), QString::fromUtf8(c.level));
        EXPECT_TRUE(face.player().levelLabel().isVisibleTo(&face));
        const auto buttons = face.player().volume();
        // The checks below index three buttons, so any other count has to end the test first.
        ASSERT_EQ(buttons.size(), 3u);
        EXPECT_EQ(buttons[1]->look().symbol, QString::fromUtf8(c.muteSymbol));
        EXPECT_EQ(buttons[1]->accessibleName(), QString::fromUtf8(c.muteLabel));
        EXPECT_EQ(buttons[0]->isEnabled(), c.lower);
        EXPECT_EQ(buttons[1]->isEnabled(), c.mute);
        EXPECT_EQ(buttons[2]->isEnabled(), c.raise);
    }
    // Medium and a large entry without sound draw no strip.
    MusicWidgetFace face(fixture.sources);
    VeskEntry entry = fixture.playing("Tide Lines", "Ora Vey");
    // The sound is present for the medium render, so it is the family that leaves the strip out.
    // The large render that follows has the opposite setup: room for a strip, but no sound.
    entry.sound = F::sound(0.5, false);
    test::renderFace(face, entry, environment(WidgetFamily::medium));
    EXPECT_TRUE(face.player().volume().empty());
    entry.sound.reset();
    test::renderFace(face, entry, environment(WidgetFamily::large));
    EXPECT_TRUE(face.player().volume().empty());
    // The level label is still there without a strip, so the check is for its visibility and not
    // for its existence.
    EXPECT_FALSE(face.player().levelLabel().isVisibleTo(&face));
}

TEST(WidgetRecordPlayer, TheCoverDecodesOncePerBytesAndTheGalleryStandsStill)
{
    test::MusicFaceFixture fixture;
    MusicWidgetFace face(fixture.sources);
    VeskEntry entry = VeskEntry::gallery(Module::music, VeskEntry::instruments(), fixture.clock.now());
    // Marks the face as seen before rendering, so that the still playhead below is down to the
    // gallery entry and not to a hidden face. The mark stays in force for the live entry at the
    // end.
    fixture.windows.setSeen(face, true);
    test::renderFace(face, entry, environment(WidgetFamily::large, ColorScheme::dark), QStringLiteral("music-gallery"));
    ASSERT_NE(face.player().record().cover(), nullptr);
    const QImage* decoded = face.player().record().cover();
    // The 384-pixel sleeve art decodes no larger than twice the large record's 116 points.
    EXPECT_EQ(decoded->size(), QSize(232, 232));
    // Qt gives a newly decoded image a new cache key even if its pixels are the same, so an
    // unchanged key after the second render means that no decoding took place. The key is copied
    // now because the pointer may by then lead to a replaced image.
    const qint64 key = decoded->cacheKey();
    test::renderFace(face, entry, environment(WidgetFamily::large, ColorScheme::dark));
    EXPECT_EQ(face.player().record().cover()->cacheKey(), key);
    // The gallery plays, yet its playhead is still.
    EXPECT_EQ(face.player().transport()[2]->look().symbol, QStringLiteral("pause.fill"));
    EXPECT_FALSE(face.player().playhead().running());
    // A playhead that only ignored its ticks would still leave a wake-up pending; none may be
    // scheduled at all.
    EXPECT_EQ(fixture.clock.pendingCount(), 0u);

    // Bytes that are no image draw the placeholder record.
    VeskEntry broken = fixture.playing("Tide Lines", "Ora Vey");
    broken.musicUpdate->artwork = QByteArray("not an image");
    test::renderFace(face, broken, environment(WidgetFamily::large), QStringLiteral("music-broken-cover"));
    // The face showed the gallery's cover just before, so this also checks that an old cover is
    // dropped when the new bytes cannot be decoded.
    EXPECT_EQ(face.player().record().cover(), nullptr);
    // A live entry that plays on a seen face ticks.
    EXPECT_TRUE(face.player().playhead().running());
    // Exactly one wake-up is pending, the playhead's next step.
    EXPECT_EQ(fixture.clock.pendingCount(), 1u);
}

TEST(WidgetRecordPlayer, LongTextsOfAnyScriptStayInTheirLines)
{
    test::MusicFaceFixture fixture;
    // Joins 176 characters of spaced Latin words to 30 of Japanese, far more than any family can
    // hold, so that fitting has to cope with both scripts in one text.
    const QString long_ =
        QStringLiteral("Ein sehr langer Titel ").repeated(8) + QStringLiteral("東京の夜 ").repeated(6);
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        MusicWidgetFace face(fixture.sources);
        test::renderFace(
            face, fixture.playing(long_, long_), environment(family), QStringLiteral("music-long-") + rawText(family));
        const auto& title = face.player().title();
        EXPECT_LE(title.block().lines.size(), 2);
        // The title may shrink to 78% of its size before it is cut, so the large title of 24 goes
        // no lower than 18.72. The tiny allowance absorbs floating-point error.
        EXPECT_GE(title.block().scale, 0.78 - 1e-9);
        // Only large has room for a second line of detail.
        EXPECT_LE(face.player().detail().block().lines.size(), family == WidgetFamily::large ? 2 : 1);
        EXPECT_LE(title.geometry().bottom(), face.height());
    }
}

TEST(WidgetRecordPlayer, RendersEveryFamilyInBothSchemesAndFinishes)
{
    test::MusicFaceFixture fixture;
    // Made once and shared by the twelve renders, since the artwork does not depend on the finish,
    // appearance or family.
    const auto cover = GallerySleeve::artwork();
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (VeskAppearance appearance : {VeskAppearance::light, VeskAppearance::dark})
            for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
                MusicWidgetFace face(fixture.sources);
                VeskEntry entry =
                    withFinish(fixture.playing("Silver Current", "Tallowmere Sessions"), finish, appearance);
                entry.musicUpdate->artwork = cover;
                entry.sound = test::MusicFaceFixture::sound(0.42, false);
                // The environment stays light in every pass, so a dark appearance is asked for by
                // the entry alone.
                const QImage image = test::renderFace(face, entry, environment(family),
                    QStringLiteral("music-%1-%2-%3").arg(rawText(finish), rawText(appearance), rawText(family)));
                // The record's cover shows at its centre: not the plate.
                const QColor plate = test::pixelAt(image, QPointF(face.width() - 20, face.height() / 2.0));
                const QColor record = test::pixelAt(image, centreIn(face, face.player().record()));
                // rgb() leaves the alpha out of the comparison, so only the colours count.
                EXPECT_NE(record.rgb(), plate.rgb());
            }
}
