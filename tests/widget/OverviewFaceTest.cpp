// The overview face: tiles in a row or a grid by family and count, their dials and texts, the
// empty state, the footer, and renders.
#include "shared/design/FittedLabel.h"
#include "tests/widget/FaceRender.h"
#include "widget/OverviewFace.h"

#include <gtest/gtest.h>

#include <set>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;

namespace {

// A fixed date keeps the entries and their renders the same on every run.
const Date now = Date::fromReference(757'000'000);

// The faces below are given this function itself and not its result. The zone and locale are fixed
// so that dates and numbers do not follow the settings of the machine running the tests.
CalendarContext calendar()
{
    return CalendarContext::with(QTimeZone("America/Los_Angeles"), QLocale(QStringLiteral("en_US")));
}

// The count must not exceed the number of instruments, or the end iterator would run past the
// list. Zero is fine and gives the empty selection.
std::vector<Module> firstModules(std::size_t count)
{
    const auto all = VeskEntry::instruments();
    return {all.begin(), all.begin() + std::ptrdiff_t(count)};
}

WidgetEnvironment environment(WidgetFamily family)
{
    return WidgetEnvironment{family, ColorScheme::light, RenderingMode::fullColor, true};
}

// A widget that does not exist counts as not visible, so expecting false accepts both a missing
// and a hidden one. Visibility is judged relative to the face, which therefore need not be on
// screen itself.
bool visible(const QWidget& face, const char* name)
{
    const QWidget* w = face.findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(&face);
}

} // namespace

TEST(OverviewFace, TilesByFamilyAndCount)
{
    struct Case {
        WidgetFamily family;
        std::size_t count;
        double dial;
        int columns;
        std::size_t rows;
        bool filler;
    };
    using F = WidgetFamily;
    // Medium keeps up to four tiles in one row and shrinks the dial only for the fourth. Small and
    // large wrap into two columns from three tiles on, and three tiles leave a gap that the filler
    // takes.
    const Case cases[] = {
        {F::small, 1, 51, 1, 1, false},
        {F::small, 2, 51, 2, 1, false},
        {F::small, 3, 36, 2, 2, true},
        {F::small, 4, 36, 2, 2, false},
        {F::medium, 1, 66, 1, 1, false},
        {F::medium, 2, 66, 2, 1, false},
        {F::medium, 3, 66, 3, 1, false},
        {F::medium, 4, 54, 4, 1, false},
        {F::large, 1, 139, 1, 1, false},
        {F::large, 2, 78, 2, 1, false},
        {F::large, 3, 78, 2, 2, true},
        {F::large, 4, 78, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.family).toStdString() + " " + std::to_string(c.count));
        // Takes off a margin of 16 on each side, to match the left edge of 16 in the rectangle
        // below.
        const double width = platform::widgets::familySize(c.family).width() - 32;
        const auto layout = OverviewFace::layout(c.family, c.count, QRectF(16, 40, width, 200));
        EXPECT_EQ(layout.dial, c.dial);
        EXPECT_EQ(layout.columns, c.columns);
        // Ends the case on a wrong count, because the checks below index into the tiles.
        ASSERT_EQ(layout.tiles.size(), c.count);
        // Tiles in one row share the same top, so the number of distinct tops is the number of
        // rows.
        std::set<double> tops;
        for (const QRectF& tile : layout.tiles)
            tops.insert(tile.top());
        EXPECT_EQ(tops.size(), c.rows);
        EXPECT_EQ(layout.filler.has_value(), c.filler);
        // Tiles of a row share the width evenly and fill it.
        EXPECT_NEAR(layout.tiles.front().left(), 16, 1e-9);
        if (c.count >= 2) {
            EXPECT_NEAR(layout.tiles[1].width(), layout.tiles[0].width(), 1e-9);
            // The last tile of the first row must end at the right edge. In an area 300 wide, two
            // large tiles with a gap of 10 are 145 each: the second starts at 16 + 145 + 10 = 171
            // and ends at 316.
            EXPECT_NEAR(layout.tiles[std::size_t(c.columns) - 1].right(), 16 + width, 1e-9);
        }
        if (c.filler) {
            // The lone tile keeps one column's width, the filler takes the other.
            EXPECT_NEAR(layout.tiles.back().width(), layout.tiles[0].width(), 1e-9);
            EXPECT_NEAR(layout.filler->left(), layout.tiles[1].left(), 1e-9);
            EXPECT_EQ(layout.filler->height(), 1);
        }
        const double across = c.family == F::small ? 4 : c.family == F::medium ? 3 : 10;
        if (c.count >= 2) {
            EXPECT_NEAR(layout.tiles[1].left() - layout.tiles[0].right(), across, 1e-9);
        }
        // Only small and large ever reach two rows, so the gap between rows needs no value for
        // medium.
        if (c.rows == 2) {
            EXPECT_NEAR(layout.tiles[2].top() - layout.tiles[0].bottom(), c.family == F::small ? 4 : 9, 1e-9);
        }
    }
    // An empty selection has to give no tiles at all, as there are no columns to share the width
    // between.
    EXPECT_TRUE(OverviewFace::layout(WidgetFamily::large, 0, QRectF(0, 0, 300, 300)).tiles.empty());
}

TEST(OverviewFace, ShowsTheChosenTilesTheEmptyStateAndTheFooter)
{
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        for (std::size_t count = 0; count <= 4; ++count) {
            const QString name = QStringLiteral("widget-overview-%1-%2").arg(rawText(family)).arg(count);
            SCOPED_TRACE(name.toStdString());
            OverviewFace face(calendar);
            const VeskEntry entry = VeskEntry::gallery(std::nullopt, firstModules(count), now);
            test::renderFace(face, entry, environment(family), name);
            EXPECT_EQ(visible(face, "widget-overview-empty"), count == 0);
            EXPECT_EQ(visible(face, "widget-footer"), family != WidgetFamily::small);
            // The face has four tiles whatever the count, and those beyond it are hidden. The
            // entry lists only the chosen modules, so its list is read only below the count.
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(face.tile(i).isVisibleTo(&face), i < count);
                if (i < count) {
                    EXPECT_EQ(face.tile(i).dial(), OverviewFace::dialSize(family, count));
                    EXPECT_EQ(face.tile(i).title(), title(entry.shown[i]));
                    EXPECT_EQ(face.tile(i).showsDetail(), family == WidgetFamily::large);
                    // The layout's margin is 16; testing against 15 leaves a pixel for rounding to
                    // whole widget coordinates.
                    EXPECT_TRUE(QRect(15, 15, face.width() - 30, face.height() - 30).contains(face.tile(i).geometry()))
                        << "inside the margins";
                }
            }
            EXPECT_EQ(face.url(), QUrl(QStringLiteral("telvar-vesk://open/overview")));
        }
    }
}

TEST(OverviewFace, TheNetworkTileShowsItsValueAndEachTileReadsAsOne)
{
    OverviewFace face(calendar);
    const VeskEntry entry = VeskEntry::gallery(std::nullopt, VeskEntry::instruments(), now);
    test::renderFace(face, entry, environment(WidgetFamily::large));
    EXPECT_EQ(face.tile(2).module(), Module::network);
    // The network tile puts the reading's value in the detail's place, unlike storage below, whose
    // detail is its free space.
    EXPECT_EQ(face.tile(2).detail(), QStringLiteral("Connected"));
    EXPECT_EQ(face.tile(3).detail(), QStringLiteral("345 GB available"));
    // Title, value and detail are joined into one name, so a screen reader speaks the tile as a
    // single item.
    EXPECT_EQ(face.tile(3).accessibleName(), QStringLiteral("Storage, 31%, 345 GB available"));
    EXPECT_EQ(face.findChild<FittedLabel*>(QStringLiteral("widget-footer"))->text(), QStringLiteral("Gallery preview"));

    // Without a sample the chassis gets neither appearance nor finish; the tiles say why.
    VeskEntry bare;
    bare.date = now;
    OverviewFace empty(calendar);
    test::renderFace(empty, bare,
        WidgetEnvironment{WidgetFamily::medium, ColorScheme::dark, RenderingMode::fullColor, true},
        QStringLiteral("widget-overview-medium-no-snapshot"));
    // With no sample to set an appearance, the scheme comes from the environment. That is dark
    // here, unlike in the other tests, so a fixed light default would show. The finish falls back
    // to graphite.
    EXPECT_EQ(empty.look().scheme, ColorScheme::dark);
    EXPECT_EQ(empty.look().finish, VeskFinish::graphite);
    EXPECT_EQ(empty.tile(0).accessibleName(), QStringLiteral("Audio, \u2014, Awaiting snapshot"));
    EXPECT_EQ(empty.findChild<FittedLabel*>(QStringLiteral("widget-footer"))->text(),
        QStringLiteral("Open Tallowmere to sync"));
}

TEST(OverviewFace, RendersBothSchemesAndFinishes)
{
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        for (VeskAppearance appearance : {VeskAppearance::light, VeskAppearance::dark}) {
            for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
                const QString name = QStringLiteral("widget-overview-%1-%2-%3")
                                         .arg(rawText(family), rawText(appearance), rawText(finish));
                // The gallery entry comes with a sample, which the two assignments below need
                // because they dereference it unchecked.
                VeskEntry entry = VeskEntry::gallery(std::nullopt, VeskEntry::instruments(), now);
                entry.sample->appearance = appearance;
                entry.sample->finish = finish;
                OverviewFace face(calendar);
                const QImage image = test::renderFace(face, entry, environment(family), name);
                // The point is 8 from the left edge, inside the margin of 16, so no tile can cover
                // the plate there.
                const QColor plate = test::pixelAt(image, {8, 30});
                // Comparing the two conditions covers both directions at once: a dark appearance
                // needs a plate below 128, a light one needs 128 or more. The environment is light
                // throughout, so the entry's appearance has to win over it.
                EXPECT_EQ(appearance == VeskAppearance::dark, plate.lightness() < 128) << name.toStdString();
            }
        }
    }
}
