// The album sleeve face: the header, title and caption, the transport row per family with its
// alignment and spacing, the volume buttons, the face colour per rendering, and renders.
#include "shared/design/Finish.h"
#include "shared/design/FittedLabel.h"
#include "tests/widget/FaceRender.h"
#include "tests/widget/MusicFaceFixture.h"
#include "widget/AlbumSleeveWidgetFace.h"
#include "widget/GallerySleeve.h"
#include "widget/MusicWidgetPlayhead.h"
#include "widget/WidgetGlyphButton.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;

namespace {

// The defaults describe a light, full-colour widget with its own background, so a test names only
// what it varies.
WidgetEnvironment environment(WidgetFamily family, RenderingMode mode = RenderingMode::fullColor,
    bool background = true, ColorScheme scheme = ColorScheme::light)
{
    return WidgetEnvironment{family, scheme, mode, background};
}

// Keeps the order of the buttons, so comparing the list checks the order of the row as well as its
// contents.
QStringList symbols(const std::vector<WidgetGlyphButton*>& buttons)
{
    QStringList list;
    for (const auto* button : buttons)
        list << button->look().symbol;
    return list;
}

// Maps the child's corner into the face's coordinates, which works at any depth of nesting where
// geometry() would give a position within the direct parent. The right edge of a QRect is
// inclusive, left + width - 1, so the callers below add or subtract one when they measure gaps.
QRect placed(const QWidget& face, const QWidget& child)
{
    return QRect(child.mapTo(&face, QPoint()), child.size());
}

} // namespace

// A snapshot with a source and an album but nothing playing must still show the album, while the
// transport row and playhead stay away and the title and caption ask for a player.
TEST(AlbumSleeveWidgetFace, WithoutAReadingOnlyTheLabelTitleAndCaption)
{
    test::MusicFaceFixture fixture;
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium}) {
        AlbumSleeveWidgetFace face(fixture.sources);
        VeskEntry entry = fixture.silent();
        // A record without a reading still names its album.
        entry.musicUpdate = WidgetMusicSnapshot(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            QStringLiteral("spotify"), QStringLiteral("B-Sides"));
        test::renderFace(face, entry, environment(family), QStringLiteral("sleeve-no-reading-") + rawText(family));
        EXPECT_TRUE(face.showsMusicLabel());
        EXPECT_EQ(face.albumLabel().text(), QStringLiteral("B-Sides"));
        EXPECT_EQ(face.title().text(), QStringLiteral("Connect a player"));
        EXPECT_EQ(face.caption().text(), QStringLiteral("Open Tallowmere to choose a music source."));
        EXPECT_TRUE(face.caption().isVisibleTo(&face));
        // The small face gives the caption two lines to hold the same sentence that gets one line
        // on the medium face.
        EXPECT_EQ(face.caption().lines(), family == WidgetFamily::small ? 2 : 1);
        EXPECT_TRUE(face.transport().empty());
        EXPECT_FALSE(face.playhead().drawn());
        EXPECT_EQ(face.url(), QUrl(QStringLiteral("telvar-vesk://open/music")));
    }
}

TEST(AlbumSleeveWidgetFace, TheHeaderShowsTheArtistUnlessTheDetailIsAState)
{
    // These details describe a state, or nothing at all, so artist() gives no value for them
    // instead of passing the word off as a name.
    for (const char* detail : {"Paused", "Playing", "No track playing", ""})
        EXPECT_EQ(AlbumSleeveWidgetFace::artist(InstrumentReading{"Title", detail, std::nullopt, {}}), std::nullopt)
            << detail;
    EXPECT_EQ(AlbumSleeveWidgetFace::artist(InstrumentReading{"Title", "Ora Vey", std::nullopt, {}}),
        QStringLiteral("Ora Vey"));
    test::MusicFaceFixture fixture;
    AlbumSleeveWidgetFace face(fixture.sources);
    test::renderFace(face, fixture.playing("Tide Lines", "Ora Vey"), environment(WidgetFamily::medium));
    // With an artist in the header the music label gives way, and the caption is hidden because
    // there is nothing to set up.
    EXPECT_FALSE(face.showsMusicLabel());
    EXPECT_EQ(face.artistLabel().text(), QStringLiteral("Ora Vey"));
    EXPECT_EQ(face.albumLabel().text(), QStringLiteral("Night Album"));
    EXPECT_FALSE(face.caption().isVisibleTo(&face));
}

// Checks the row's contents, spacing and alignment on a rendered face, as positions are known only
// after layout. The ten-second skips need both a position and more room than the small face has:
// small keeps three buttons even with a position, and medium drops to three without one.
TEST(AlbumSleeveWidgetFace, TheTransportRowPerFamily)
{
    struct Case {
        WidgetFamily family;
        bool position;
        bool sound;
        QStringList transport;
        int spacing;
        bool leading;
        double padding;
        bool playhead, times;
    };
    const QStringList three{"backward.end.fill", "pause.fill", "forward.end.fill"};
    const QStringList five{"gobackward.10", "backward.end.fill", "pause.fill", "forward.end.fill", "goforward.10"};
    // Only the large case carries sound. Its row starts at the leading edge and has the volume
    // buttons at the other end, while the rows of the smaller families are centred.
    const Case cases[] = {
        {WidgetFamily::small, true, false, three, 4, false, 12, true, false},
        {WidgetFamily::medium, false, false, three, 9, false, 16, false, false},
        {WidgetFamily::medium, true, false, five, 9, false, 16, true, true},
        {WidgetFamily::large, true, true, five, 9, true, 19, true, true},
    };
    test::MusicFaceFixture fixture;
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.family).toStdString() + (c.position ? " with a position" : ""));
        AlbumSleeveWidgetFace face(fixture.sources);
        VeskEntry entry =
            fixture.playing("Tide Lines", "Ora Vey", true, c.position ? std::optional<double>(65) : std::nullopt);
        // Set only where the case asks for it, so that the volume row can be seen to be empty
        // without an audio state.
        if (c.sound)
            entry.sound = test::MusicFaceFixture::sound(0.5, false);
        entry.musicUpdate->artwork = GallerySleeve::artwork();
        test::renderFace(face, entry, environment(c.family), QStringLiteral("sleeve-row-%1").arg(++i));
        const auto row = face.transport();
        EXPECT_EQ(symbols(row), c.transport);
        const QRect first = placed(face, *row.front());
        const QRect second = placed(face, *row[1]);
        // The gap leaves out both buttons' own pixels: if the first spans 30 to 53 and the second
        // starts at 63, it is 63 - 53 - 1 = 9.
        EXPECT_EQ(second.left() - first.right() - 1, c.spacing);
        const double inset = test::faceMargin + c.padding;
        if (c.leading) {
            EXPECT_EQ(first.left(), int(inset));
        } else {
            const QRect last = placed(face, *row.back());
            // Because the right edge is inclusive, even a perfectly centred row has its midpoint
            // half a pixel short of the face's centre; the tolerance covers that and rounding.
            EXPECT_NEAR((first.left() + last.right()) / 2.0, face.width() / 2.0, 1.5);
        }
        // The title keeps to the inset in every family, even where the row below it is centred.
        EXPECT_EQ(placed(face, face.title()).left(), int(inset));
        EXPECT_EQ(face.playhead().drawn(), c.playhead);
        if (c.playhead) {
            EXPECT_EQ(face.playhead().showsTimes(), c.times);
        }
        EXPECT_EQ(face.volume().size(), c.sound ? 3u : 0u);
        const QSizeF frame = c.family == WidgetFamily::large ? QSizeF(25, 33) : QSizeF(24, 24);
        EXPECT_EQ(row.front()->look().frame, frame);
        // Picks the play or pause button, which is the middle one: index 2 in a row of five, index
        // 1 in a row of three. Its glyph is 20 on the large face and 15 elsewhere.
        EXPECT_EQ(row[c.position && c.family != WidgetFamily::small ? 2 : 1]->look().glyphSize,
            c.family == WidgetFamily::large ? 20 : 15);
        // The buttons and the title stay on the face.
        for (const auto* button : row)
            EXPECT_TRUE(QRect(QPoint(), face.size()).contains(placed(face, *button)));
    }
}

// Each button is enabled on its own terms: an output can refuse level changes and still allow
// mute, or the other way round. The symbol and accessible name of the middle button follow the
// mute state.
TEST(AlbumSleeveWidgetFace, TheVolumeButtonsFollowWhatTheOutputAllows)
{
    struct Case {
        AudioState sound;
        const char* symbol;
        const char* label;
        bool lower, mute, raise;
    };
    using F = test::MusicFaceFixture;
    const Case cases[] = {
        {F::sound(0.5, false), "speaker.wave.1", "Mute Output", true, true, true},
        {F::sound(0.5, true), "speaker.slash", "Unmute Output", true, true, true},
        {F::sound(0.5, false, false, true), "speaker.wave.1", "Mute Output", false, true, false},
        // An unknown mute reads as not muted, and is not offered since the intent could not act.
        {F::sound(0.5, std::nullopt), "speaker.wave.1", "Mute Output", true, false, true},
    };
    test::MusicFaceFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AlbumSleeveWidgetFace face(fixture.sources);
        VeskEntry entry = fixture.playing("Tide Lines", "Ora Vey");
        entry.sound = c.sound;
        test::renderFace(face, entry, environment(WidgetFamily::large));
        const auto buttons = face.volume();
        // An assertion, not an expectation, since the lines below index all three buttons.
        ASSERT_EQ(buttons.size(), 3u);
        EXPECT_EQ(symbols(buttons), (QStringList{"minus", c.symbol, "plus"}));
        EXPECT_EQ(buttons[1]->accessibleName(), QString::fromUtf8(c.label));
        EXPECT_EQ(buttons[0]->isEnabled(), c.lower);
        EXPECT_EQ(buttons[1]->isEnabled(), c.mute);
        EXPECT_EQ(buttons[2]->isEnabled(), c.raise);
        EXPECT_EQ(buttons[0]->look().frame, QSizeF(21, 31));
        // They close the row at the trailing edge.
        EXPECT_NEAR(placed(face, *buttons[2]).right() + 1, face.width() - test::faceMargin - 19, 1);
    }
}

// White needs both full colour and the widget's own background. Take either away and the face uses
// the finish's text colour for the scheme, and the title and transport glyphs must follow it.
TEST(AlbumSleeveWidgetFace, TheFaceColourIsWhiteOnlyOverItsOwnBackdrop)
{
    struct Case {
        RenderingMode mode;
        bool background;
        ColorScheme scheme;
        QColor colour;
    };
    const Case cases[] = {
        {RenderingMode::fullColor, true, ColorScheme::light, Qt::white},
        {RenderingMode::fullColor, false, ColorScheme::light, Finish::text(ColorScheme::light)},
        {RenderingMode::accented, true, ColorScheme::dark, Finish::text(ColorScheme::dark)},
        {RenderingMode::vibrant, true, ColorScheme::light, Finish::text(ColorScheme::light)},
    };
    test::MusicFaceFixture fixture;
    for (const Case& c : cases) {
        AlbumSleeveWidgetFace face(fixture.sources);
        // The mode and the background flag both go into the image name, so the two full-colour
        // cases do not overwrite each other.
        const QImage image = test::renderFace(face, fixture.playing("Tide Lines", "Ora Vey"),
            environment(WidgetFamily::medium, c.mode, c.background, c.scheme),
            QStringLiteral("sleeve-colour-%1-%2").arg(rawText(c.mode)).arg(c.background));
        EXPECT_EQ(face.faceColor(), c.colour);
        EXPECT_EQ(face.title().color(), c.colour);
        EXPECT_EQ(face.transport()[1]->look().glyph, c.colour);
        // Over its own backdrop the top lies under the dark scrim.
        if (c.background) {
            EXPECT_LT(test::pixelAt(image, QPointF(face.width() / 2.0, 3)).lightness(), 90);
        }
    }
}

// One face is rendered three times on purpose, to show what it keeps between entries: the same
// bytes keep the decoded cover, and unreadable bytes clear it instead of leaving the previous one
// up.
TEST(AlbumSleeveWidgetFace, TheCoverFillsTheBackdropOrThePlaceholderDoes)
{
    test::MusicFaceFixture fixture;
    AlbumSleeveWidgetFace face(fixture.sources);
    VeskEntry entry = fixture.playing("Tide Lines", "Ora Vey");
    entry.musicUpdate->artwork = GallerySleeve::artwork();
    const QImage withCover =
        test::renderFace(face, entry, environment(WidgetFamily::large), QStringLiteral("sleeve-cover"));
    ASSERT_NE(face.cover(), nullptr);
    // The key is copied before the next render, since comparing through the pointer afterwards
    // would compare the cover with itself.
    const qint64 key = face.cover()->cacheKey();
    test::renderFace(face, entry, environment(WidgetFamily::large));
    EXPECT_EQ(face.cover()->cacheKey(), key); // decoded once per bytes
    // The bytes are present but cannot be decoded, which has to end in the placeholder just as a
    // missing cover would.
    entry.musicUpdate->artwork = QByteArray("\x89PNG broken");
    const QImage placeholder =
        test::renderFace(face, entry, environment(WidgetFamily::large), QStringLiteral("sleeve-placeholder"));
    EXPECT_EQ(face.cover(), nullptr);
    // The middle of the widget, between the scrims: the cover's curves against the grey placeholder.
    const QPointF middle(face.width() / 2.0, face.height() * 0.45);
    EXPECT_NE(test::pixelAt(withCover, middle).rgb(), test::pixelAt(placeholder, middle).rgb());
    const QColor grey = test::pixelAt(placeholder, middle);
    // Nearly equal red and blue mean a neutral grey, so no colour of the earlier cover is left
    // behind.
    EXPECT_LT(std::abs(grey.red() - grey.blue()), 12);
}

TEST(AlbumSleeveWidgetFace, TheGalleryPlaysWithAStillPlayhead)
{
    test::MusicFaceFixture fixture;
    AlbumSleeveWidgetFace face(fixture.sources);
    // The face is marked as seen first, so that the still playhead below cannot be put down to a
    // hidden window.
    fixture.windows.setSeen(face, true);
    test::renderFace(face, VeskEntry::gallery(Module::music, VeskEntry::instruments(), fixture.clock.now()),
        environment(WidgetFamily::large), QStringLiteral("sleeve-gallery"));
    // Index 2 is the middle of the five buttons; its pause symbol means the sample counts as
    // playing.
    EXPECT_EQ(face.transport()[2]->look().symbol, QStringLiteral("pause.fill"));
    EXPECT_TRUE(face.playhead().drawn());
    EXPECT_FALSE(face.playhead().running());
    // Nothing is scheduled on the clock, so the sample's playhead has no tick to wait for.
    EXPECT_EQ(fixture.clock.pendingCount(), 0u);
    EXPECT_NE(face.cover(), nullptr);
}
