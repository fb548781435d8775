// The still pictures of the desktop player's layouts: the title and its fallback, the knob, the
// sleeve's width and the finish's play symbol.
#include "app/music/MusicPresentationPreview.h"
#include "app/panel/PanelServices.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "shared/design/FinishPalette.h"

#include "tests/shared/design/ViewRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vesk::test {
namespace {

using Layout = DesktopMusicLayout;
// Horizontal is the layout the tests below call Studio, and vertical the one they call Mini; both
// are rows, while the sleeve is a narrow cover card. Checks that hold for all three loop over this
// array.
constexpr std::array layouts{Layout::horizontal, Layout::sleeve, Layout::vertical};
const QString longTitle = QStringLiteral("A Very Long Song Title That Never Seems To End At All, Part Two");

// The services are built from the clock and the executor, so those two must stay declared above
// them: members are initialised in order of declaration and destroyed in reverse. Nothing here
// advances the clock, so each picture depends only on the last reading played.
struct PreviewTest : ::testing::Test {
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    PanelServices services{PanelServices::Agenda{clock, executor}};

    // A missing title and an empty one are different inputs: nullopt asks for the sample line,
    // while an empty QString is a title with nothing in it. Each call builds a new reading, so no
    // artwork carries over from an earlier one.
    void play(std::optional<QString> title, bool playing = true, std::optional<QByteArray> artwork = std::nullopt)
    {
        NowPlaying reading;
        reading.title = std::move(title);
        reading.isPlaying = playing;
        reading.artwork = std::move(artwork);
        services.updateMusic(MusicAccess::connected, reading, false);
    }

    static std::unique_ptr<Host> host(VeskFinish finish = VeskFinish::graphite)
    {
        return std::make_unique<Host>(finish, ColorScheme::dark);
    }
    // A preview of `layout` at `size` in the host's window.
    MusicPresentationPreview& preview(Host& host, Layout layout, QSize size)
    {
        // The window is given as the Qt parent and deletes the view with itself, so the returned
        // reference lasts as long as the host. Views from earlier loop rounds stay in the window;
        // each check uses only the newest.
        auto* view = new MusicPresentationPreview(services, layout, &host.window);
        view->resize(size);
        return *view;
    }
};

TEST_F(PreviewTest, TheTitleFallsBackToTheSampleLineAndIsCutAfterItsLines)
{
    struct Case {
        const char* what;
        std::optional<QString> title;
        bool playing;
        QString shown;
    };
    // Only a missing title is replaced. The empty title must stay empty although the track is
    // playing, and pausing must not bring the sample line back over a real title.
    const std::vector<Case> cases{
        {"no title", std::nullopt, false, QStringLiteral("Your next favorite")},
        {"an empty title", QString(), true, QString()},
        {"a paused track", QStringLiteral("Song"), false, QStringLiteral("Song")},
    };
    auto window = host();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.title, c.playing);
        for (const Layout layout : layouts) {
            auto& view = preview(*window, layout, {400, 91});
            EXPECT_EQ(view.title(), c.shown);
            // An empty title must give no lines at all, not one blank line.
            EXPECT_EQ(view.titleLines().isEmpty(), c.shown.isEmpty());
        }
    }

    play(longTitle);
    for (const Layout layout : layouts) {
        SCOPED_TRACE(rawText(layout).toStdString());
        // At 180 points the title overflows both the sleeve's one line and the rows' two, so each
        // layout has to shorten it.
        auto& view = preview(*window, layout, {180, 91});
        const QStringList lines = view.titleLines();
        // Asserted rather than expected, because back() below needs at least one line.
        ASSERT_EQ(lines.size(), layout == Layout::sleeve ? 1 : 2);
        EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
        // The break between lines swallows a space, so joining with one restores the text, and
        // chopped(1) drops the ellipsis, a single UTF-16 unit. Lines "A Very Long" and "Song Ti…"
        // would give "A Very Long Song Ti", a true beginning of the title; a lost or repeated word
        // would not.
        EXPECT_TRUE(longTitle.startsWith(lines.join(QLatin1Char(' ')).chopped(1)));
    }
}

// Cards as narrow as the personalization row makes them: the title breaks between words only (a
// word too long for its line is cut with an ellipsis, never split across two), and the transport's
// last button stays clear of Studio's volume ring.
TEST_F(PreviewTest, NarrowCardsKeepWordsWholeAndTheTransportOffTheRing)
{
    const QString title = QStringLiteral("Harbour Lights");
    const QStringList words = title.split(u' ');
    play(title);
    auto window = host();
    for (const int width : {110, 120, 130, 140, 160, 200}) {
        for (const Layout layout : layouts) {
            SCOPED_TRACE(std::to_string(width) + " " + rawText(layout).toStdString());
            auto& view = preview(*window, layout, {width, 91});
            for (const QString& line : view.titleLines()) {
                const QString kept = line.endsWith(QChar(0x2026)) ? line.chopped(1) : line;
                // A line holds whole words, save a cut word at its end.
                const QStringList parts = kept.split(u' ', Qt::SkipEmptyParts);
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    const bool whole = words.contains(parts[i]);
                    // A fragment passes only as the last part of a line that ends in an ellipsis,
                    // and only if a title word starts with it. "Harb…" passes as the start of
                    // "Harbour"; "Harb" without the ellipsis, with "our" on the next line, fails.
                    const bool cutAtEnd = i + 1 == parts.size() && line.endsWith(QChar(0x2026))
                        && std::any_of(
                            words.begin(), words.end(), [&](const QString& w) { return w.startsWith(parts[i]); });
                    EXPECT_TRUE(whole || cutAtEnd) << line.toStdString();
                }
            }
            if (layout == Layout::horizontal) {
                // Equal edges pass: the transport may touch the ring but not run under it.
                EXPECT_LE(view.transportFrame().right(), view.knobFrame().left())
                    << view.transportFrame().right() << " over " << view.knobFrame().left();
                render(view, QStringLiteral("preview-narrow-studio-%1").arg(width), Qt::black, 2);
            }
        }
    }
}

TEST_F(PreviewTest, OnlyStudioEndsItsRowWithTheVolumeKnob)
{
    play(QString()); // the column is the transport alone, well inside the knob's height
    auto window = host();
    constexpr double scale = 4;
    for (const Layout layout : {Layout::horizontal, Layout::vertical}) {
        const bool studio = layout == Layout::horizontal;
        SCOPED_TRACE(studio ? "Studio" : "Mini");
        auto& view = preview(*window, layout, {200, 91});
        const QImage image =
            render(view, QStringLiteral("preview-knob-%1").arg(studio ? "studio" : "mini"), Qt::black, scale);
        const double middle = 45.5;
        // Ink: a point that differs from the row's surface at its height.
        auto inked = [&](double x, double y) {
            // The reference is taken at x = 196, in the right margin, at the same height, so a
            // surface shaded from top to bottom does not count as ink. The threshold of 30 ignores
            // faint differences.
            return distance(
                       pixel(image, int(x * scale), int(y * scale)), pixel(image, int(196 * scale), int(y * scale)))
                > 30;
        };
        // Walks left from the margin to the row's last ink, a quarter point at a time, which is
        // one pixel at this scale. The bound of 100 ends the walk if the row is empty.
        double right = 190;
        while (right > 100 && !inked(right, middle))
            right -= 0.25;
        // The ring's outer edge lies half a point outside its 28-point circle.
        const QPointF centre(right - 14.25, middle);
        // The left, bottom and top of the circle; its right side was already used to find it. If
        // the ink starts at 180, the centre is 165.75 and the left point 151.75. Studio must have
        // ink at all three points, Mini at none, so a mere button at the row's end does not pass
        // for a knob.
        for (const QPointF offset : {QPointF(-14, 0), QPointF(0, 14), QPointF(0, -14)})
            EXPECT_EQ(inked(centre.x() + offset.x(), centre.y() + offset.y()), studio)
                << offset.x() << "," << offset.y();
        if (studio) {
            EXPECT_FALSE(inked(centre.x() + 9, centre.y())) << "the knob is hollow";
        }
    }
}

TEST_F(PreviewTest, TheSleeveIsAtMost118WideAndCentredWhileTheRowsTakeTheFullWidth)
{
    // A plain red cover on the blue ground used below makes the pixels easy to read: near red is
    // cover, exact blue is a place the view left unpainted.
    play(QStringLiteral("Song"), true, test::png(Qt::red, {30, 30}));
    auto window = host();
    constexpr double scale = 2;
    for (const Layout layout : layouts) {
        const bool sleeve = layout == Layout::sleeve;
        SCOPED_TRACE(rawText(layout).toStdString());
        auto& view = preview(*window, layout, {300, 91});
        const QImage image = render(view, QStringLiteral("preview-wide-%1").arg(rawText(layout)), Qt::blue, scale);
        auto at = [&](double x, double y) { return pixel(image, int(x * scale), int(y * scale)); };
        const double middle = 45.5;
        // A sleeve 118 wide, centred in 300, runs from 91 to 209. The points 89 and 211 lie just
        // outside it, 92 and 208 just inside, so a shift or a change of width by a few points
        // shows.
        EXPECT_EQ(at(89, middle) == QColor(Qt::blue), sleeve) << "left of the sleeve";
        EXPECT_EQ(at(211, middle) == QColor(Qt::blue), sleeve) << "right of the sleeve";
        EXPECT_EQ(at(2, middle) != QColor(Qt::blue), !sleeve) << "a row reaches the left edge";
        if (sleeve) {
            EXPECT_LE(distance(at(150, middle), Qt::red), 60) << "the cover fills the sleeve";
            EXPECT_LE(distance(at(92, middle), Qt::red), 60) << "from its left edge";
            EXPECT_LE(distance(at(208, middle), Qt::red), 60) << "to its right edge";
            // At two pixels per point this is pixel (182, 0), the very corner of the sleeve's box,
            // which a square corner would have painted.
            EXPECT_EQ(at(91.2, 0.2), QColor(Qt::blue)) << "a rounded corner";
        }
    }
}

TEST_F(PreviewTest, OnlyTheRowsPlaySymbolTakesTheFinishsSignalColour)
{
    play(QStringLiteral("Song"));
    // Graphite's colour is looked for under both finishes, so the monochrome rounds prove that it
    // is absent there.
    const QColor yellow = signal(VeskFinish::graphite);
    for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        auto window = host(finish);
        for (const Layout layout : layouts) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(rawText(finish), rawText(layout)).toStdString());
            auto& view = preview(*window, layout, {150, 91});
            const QImage image =
                render(view, QStringLiteral("preview-%1-%2").arg(rawText(finish), rawText(layout)), Qt::black, 2);
            // Counts pixels close to the signal colour over the whole picture. More than 20 are
            // needed to count as a symbol, so a few blended edge pixels do not decide the result.
            int yellowish = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    yellowish += distance(pixel(image, x, y), yellow) < 40;
            EXPECT_EQ(yellowish > 20, finish == VeskFinish::graphite && layout != Layout::sleeve) << yellowish;
        }
    }
}

} // namespace
} // namespace vesk::test
