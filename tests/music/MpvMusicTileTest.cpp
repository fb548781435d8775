// The music tile on a real player: mpv's track with its cover shown, and the tile's transport
// pausing it.
#include "app/music/MusicPlaybackControls.h"
#include "app/panel/MusicArtworkView.h"
#include "app/panel/MusicTile.h"
#include "shared/design/FittedLabel.h"
#include "tests/music/MpvServices.h"
#include "tests/shared/design/ViewRender.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::MpvServices;

TEST_F(MpvServices, TheMusicTileShowsTheTrackWithItsCoverAndPausesIt)
{
    // 60000000 microseconds is the 60 s tone. mpv publishes the length only once it has opened the
    // file, and a refresh before that could show an incomplete track.
    ASSERT_TRUE(
        playerctlSees({QStringLiteral("metadata"), QStringLiteral("mpris:length")}, QStringLiteral("60000000")));
    test::Host host(VeskFinish::graphite, ColorScheme::dark);
    MusicTile tile(*services, clock, MusicTile::Form::compact, MusicSurface::notch, true, nullptr, {}, &host.window);
    tile.resize(250, 200);
    host.window.show();
    services->refresh();
    // Flushes pending deletions first, so a label the tile has already replaced is not found in
    // place of the current one. Gives an empty string while there is no label.
    const auto title = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto* text = tile.findChild<FittedLabel*>(QStringLiteral("music-title"));
        return text ? text->text() : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return title() == QStringLiteral("Tone Song"); }, 10000))
        << title().toStdString();
    auto* artwork = tile.findChild<MusicArtworkView*>();
    ASSERT_NE(artwork, nullptr);
    // cover.jpg beside the file, faded in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return artwork->decodedImage() && artwork->fade() >= 1; }, 10000));
    const QImage image = test::render(tile, QStringLiteral("music-tile-mpv"), QColor(20, 20, 20));
    // The image is of the whole tile, so the cover's centre has to be converted to the tile's
    // coordinates.
    const QPoint middle = artwork->mapTo(&tile, artwork->rect().center());
    // The tolerance leaves room for small colour shifts from JPEG compression and scaling.
    EXPECT_LT(test::distance(test::pixel(image, middle.x(), middle.y()), QColor(200, 40, 40)), 24);

    auto* controls = tile.findChild<MusicPlaybackControls*>();
    ASSERT_NE(controls, nullptr);
    controls->toggle().click();
    // Asked of the player through a second client, so a button that only changed its own look
    // would fail.
    EXPECT_TRUE(playerctlSees({QStringLiteral("status")}, QStringLiteral("Paused")));
}

} // namespace
} // namespace vesk
