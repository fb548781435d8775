/*
 * Checks that a segmented control reports presses but leaves the selection to its owner, and that
 * it divides a given width evenly. A click emits chosen with the segment's index; only setSelected
 * changes which segment is checked and what the accessible description says.
 */
#include "shared/design/FinishPalette.h"
#include "shared/design/SegmentedControl.h"
#include "tests/shared/design/ViewRender.h"

#include <QAbstractButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;
using test::distance;
using test::pixel;

namespace {

// Leaves out the last member, which the shared-width test sets to 290 to fix the control's width.
const SegmentedControl::Style fitted{TextStyle{12, QFont::Medium}, 25, 20, 3, 3, 7, 5};

} // namespace

TEST(SegmentedControl, APressOnlyAsksAndTheOwnersSelectionIsWhatShows)
{
    test::Host host;
    SegmentedControl control(
        {QStringLiteral("Today"), QStringLiteral("7 days"), QStringLiteral("Last reading")}, fitted, &host.window);
    QSignalSpy chosen(&control, &SegmentedControl::chosen);

    control.segment(1)->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(control.segment(1)->isChecked()) << "a refused choice never shows";
    EXPECT_EQ(control.selected(), std::nullopt);

    control.setSelected(1);
    EXPECT_TRUE(control.segment(1)->isChecked());
    EXPECT_EQ(control.accessibleDescription(), QStringLiteral("7 days"));
    // A repeated press is still reported, so the count rises to two while the check mark stays
    // where it was.
    control.segment(1)->click(); // the selected one pressed again stays selected
    EXPECT_TRUE(control.segment(1)->isChecked());
    EXPECT_EQ(chosen.size(), 2);

    // Three segments have the indices 0 to 2, so 3 clears the selection, the check marks and the
    // description rather than being clamped to the last one.
    control.setSelected(3); // past the segments: none
    EXPECT_EQ(control.selected(), std::nullopt);
    for (int i = 0; i < control.count(); ++i)
        EXPECT_FALSE(control.segment(i)->isChecked()) << i;
    EXPECT_EQ(control.accessibleDescription(), QString());
    EXPECT_EQ(control.segment(2)->accessibleName(), QStringLiteral("Last reading"));
}

TEST(SegmentedControl, SegmentsShareAGivenWidthEquallyAndTheSelectedOneSitsOnTheActiveFill)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        test::Host host(VeskFinish::graphite, scheme);
        SegmentedControl control({QStringLiteral("15 min"), QStringLiteral("25 min"), QStringLiteral("50 min")},
            {TextStyle{12, QFont::Medium}, 20, 0, 2, 4, 7, 5, 290}, &host.window);
        // The height is one segment of 20 plus the inset of 2 above and below.
        EXPECT_EQ(control.sizeHint(), QSize(290, 24));
        control.resize(290, 24);
        control.setSelected(2);
        const QImage image = test::render(control,
            QStringLiteral("segmented-control-shared-%1").arg(scheme == ColorScheme::dark ? u"dark" : u"light"));
        for (int i = 0; i < control.count(); ++i) {
            // Two insets of 2 and two gaps of 4 leave 278 for three segments. Integer division
            // gives 92, and the tolerance of 1 lets a segment take a leftover pixel.
            EXPECT_LE(std::abs(control.segment(i)->width() - (290 - 2 * 2 - 2 * 4) / 3), 1) << i;
            EXPECT_EQ(control.segment(i)->height(), 20) << i;
        }
        const QRect selected = control.segment(2)->geometry();
        // Four pixels in from the left edge lies beside the label, so the sample is bare fill and
        // not ink.
        EXPECT_LE(distance(pixel(image, selected.left() + 4, selected.center().y()),
                      activeFill(VeskFinish::graphite, scheme)),
            2);
        const QRect other = control.segment(0)->geometry();
        EXPECT_LE(distance(pixel(image, other.left() + 4, other.center().y()), Finish::hover(scheme)), 2);
    }
}
