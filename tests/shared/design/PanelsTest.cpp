/*
 * Checks the sizes and painted pixels of panels, buttons and labels. Most tests build a host
 * window with a finish and a scheme, put the control in it, size it, and sample the rendered image
 * against the palette's colours. Colour distances of up to 2 are allowed for rounding in painting
 * and blending. Tests that need a label's position or ink scan the image for it instead of
 * sampling fixed points.
 */
#include "shared/Json.h"
#include "shared/design/ControlButton.h"
#include "shared/design/DetailRow.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Panel.h"
#include "shared/design/SectionLabel.h"
#include "tests/shared/design/ViewRender.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace vesk;
using test::distance;
using test::pixel;

TEST(Panel, InsetsItsContentAndSpansTheWidthOffered)
{
    test::Host host;
    auto* content = new QWidget;
    content->setFixedSize(100, 40);
    // No padding given: the default inset.
    auto* panel = new Panel(content, false);
    panel->setParent(&host.window);
    panel->resize(300, panel->sizeHint().height());
    // Activating the layout places the content now, without waiting for the event loop; its
    // geometry is read just below.
    panel->layout()->activate();
    // The content's height plus an inset above and below: 40 + 2 * 23 = 86.
    EXPECT_EQ(panel->sizeHint().height(), 40 + 2 * 23);
    EXPECT_EQ(content->geometry(), QRect(23, 23, 100, 40));
    EXPECT_EQ(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(Panel, GradientFollowsFinishSchemeAndLift)
{
    struct Case {
        VeskFinish finish;
        ColorScheme scheme;
        bool lifted;
    };
    const Case cases[] = {
        {VeskFinish::graphite, ColorScheme::dark, false},
        {VeskFinish::graphite, ColorScheme::light, false},
        {VeskFinish::monochrome, ColorScheme::dark, false},
        {VeskFinish::monochrome, ColorScheme::light, false},
        {VeskFinish::graphite, ColorScheme::dark, true},
        {VeskFinish::monochrome, ColorScheme::light, true},
    };
    for (const Case& c : cases) {
        test::Host host(c.finish, c.scheme);
        Panel panel(nullptr, c.lifted, 23, &host.window);
        panel.resize(200, 100);
        const QString name = QStringLiteral("panel-%1-%2%3")
                                 .arg(rawText(c.finish), c.scheme == ColorScheme::dark ? u"dark" : u"light",
                                     c.lifted ? u"-lifted" : u"");
        const QImage image = test::render(panel, name);
        QColor first, second;
        // Being lifted decides first: a lifted panel takes hover to surface whatever its finish.
        // Of the others, only graphite in dark starts from the finish's gray.
        if (c.lifted) {
            first = Finish::hover(c.scheme);
            second = Finish::surface(c.scheme);
        } else if (c.finish == VeskFinish::graphite && c.scheme == ColorScheme::dark) {
            first = VeskFinishColors::gray();
            second = Finish::base(c.scheme);
        } else {
            first = Finish::surface(c.scheme);
            second = Finish::base(c.scheme);
        }
        // Along the diagonal the gradient runs from the first colour to the second.
        auto expected = [&](QPointF p) {
            // Projects the point on the diagonal (200, 100) and divides by its squared length,
            // 50000. For (20.5, 20.5) that is (4100 + 2050) / 50000 = 0.123, so about 12% of the
            // second colour is mixed into the first.
            const double t = (p.x() * 200 + p.y() * 100) / (200.0 * 200 + 100.0 * 100);
            return test::mixed(second, first, t);
        };
        // The halves are pixel centres: pixel 20 spans 20 to 21, so the formula is evaluated at
        // 20.5 while the image is read at 20. The three points lie near the start, the middle and
        // the end of the gradient.
        for (QPointF p : {QPointF(20.5, 20.5), QPointF(100.5, 50.5), QPointF(179.5, 79.5)})
            EXPECT_LE(distance(pixel(image, int(p.x()), int(p.y())), expected(p)), 2) << name.toStdString();
        // The border lies inside the top edge in the line colour.
        EXPECT_LE(distance(pixel(image, 100, 0), Finish::line(c.scheme)), 2) << name.toStdString();
        // Outside the rounded corner the background shows.
        EXPECT_EQ(pixel(image, 1, 1), QColor(Qt::black)) << name.toStdString();
    }
}

TEST(ControlButton, OpacityFollowsEnabledAndPressed)
{
    struct Case {
        bool enabled;
        bool down;
        double opacity;
    };
    // The last two rows have the same opacity: once a button is disabled, being pressed makes no
    // further difference.
    const Case cases[] = {{true, false, 1.0}, {true, true, 0.72}, {false, false, 0.43}, {false, true, 0.43}};
    for (const Case& c : cases) {
        test::Host host(VeskFinish::graphite, ColorScheme::dark);
        ControlButton button(QStringLiteral("Scan"), true, false, &host.window);
        button.resize(button.sizeHint());
        button.setEnabled(c.enabled);
        // Set after enabling or disabling, because Qt releases a pressed button when it becomes
        // disabled and the last case would lose its down state.
        button.setDown(c.down);
        EXPECT_DOUBLE_EQ(button.opacity(), c.opacity);
        const QImage image = test::render(button, QStringLiteral("button-prominent-%1-%2").arg(c.enabled).arg(c.down));
        // A spot of bare fill beside the label, over black: the yellow at the button's opacity.
        const QColor seen = pixel(image, 4, button.height() / 2);
        // At opacity 0.72 over black, the yellow's full red channel should come out near 0.72 *
        // 255, about 184.
        EXPECT_LE(distance(seen, test::mixed(VeskFinishColors::yellow(), Qt::black, c.opacity)), 2)
            << "enabled " << c.enabled << " down " << c.down;
    }
}

TEST(ControlButton, PaddingAndFontFollowTheSize)
{
    struct Case {
        bool small;
        double fontSize;
        double horizontal;
        double vertical;
    };
    const Case cases[] = {{false, 13, 13, 8}, {true, 12, 9, 5}};
    for (const Case& c : cases) {
        test::Host host(VeskFinish::graphite, ColorScheme::dark);
        ControlButton button(QStringLiteral("Scan"), false, c.small, &host.window);
        button.resize(button.sizeHint());
        EXPECT_EQ(button.font().pixelSize(), int(c.fontSize));
        EXPECT_EQ(button.font().weight(), QFont::DemiBold);
        const QFontMetricsF metrics(Fonts::font(c.fontSize, QFont::DemiBold));
        // The text's ascent and descent plus the padding above and below, rounded up to whole
        // pixels so that nothing is cut off.
        EXPECT_EQ(button.height(), int(std::ceil(metrics.ascent() + metrics.descent() + 2 * c.vertical))) << c.small;
        // The label's ink starts and ends one padding in from the edges, or a bearing's pixel more.
        const QImage image =
            test::render(button, QStringLiteral("button-plain-%1").arg(c.small ? u"small" : u"regular"));
        // Both start at impossible values. If no ink were found, left would stay at the image
        // width and fail its upper bound below, so a blank label can't pass.
        int left = image.width(), right = -1;
        // The outer two pixels are skipped to keep the border out of the scan. Inside, a lightness
        // above 160 tells the label from the fill: dark scheme text is about 246, the hover fill
        // about 36.
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                if (pixel(image, x, y).lightness() > 160)
                    left = std::min(left, x), right = std::max(right, x);
        // Counts the columns after the last inked one: with a width of 60 and ink ending at column
        // 46, columns 47 to 59 give a gap of 13.
        const int rightGap = button.width() - 1 - right;
        EXPECT_GE(left, c.horizontal) << c.small;
        EXPECT_LE(left, c.horizontal + 1.5) << c.small;
        EXPECT_GE(rightGap, c.horizontal) << c.small;
        EXPECT_LE(rightGap, c.horizontal + 1.5) << c.small;
    }
}

TEST(ControlButton, PlainHasALineBorderAndProminentNone)
{
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        test::Host host(finish, ColorScheme::light);
        ControlButton plain(QStringLiteral("Cancel"), false, false, &host.window);
        ControlButton prominent(QStringLiteral("Save"), true, true, &host.window);
        plain.resize(plain.sizeHint());
        prominent.resize(prominent.sizeHint());
        const QImage a = test::render(plain, QStringLiteral("button-plain-%1").arg(rawText(finish)));
        const QImage b = test::render(prominent, QStringLiteral("button-small-prominent-%1").arg(rawText(finish)));
        EXPECT_LE(distance(pixel(a, plain.width() / 2, 0), Finish::line(ColorScheme::light)), 2);
        EXPECT_LE(distance(pixel(a, 4, plain.height() / 2), Finish::hover(ColorScheme::light)), 2);
        // The top row of the prominent button has the same colour as its inside, which is how the
        // absence of a border shows.
        EXPECT_LE(distance(pixel(b, prominent.width() / 2, 0), activeFill(finish, ColorScheme::light)), 2);
        EXPECT_LE(distance(pixel(b, 4, prominent.height() / 2), activeFill(finish, ColorScheme::light)), 2);
        // The label's ink: active ink on prominent, text ink on plain.
        auto hasInk = [](const QImage& image, QColor ink) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (distance(pixel(image, x, y), ink) <= 8)
                        return true;
            return false;
        };
        EXPECT_TRUE(hasInk(a, Finish::text(ColorScheme::light)));
        EXPECT_TRUE(hasInk(b, activeInk(finish, ColorScheme::light)));
        EXPECT_LT(prominent.sizeHint().height(), plain.sizeHint().height()); // the small size
    }
}

TEST(Labels, SectionLabelIsAHeaderAndDetailRowKeepsValueOnTheTrailingEdge)
{
    test::Host host(VeskFinish::graphite, ColorScheme::dark);
    auto* layout = new QVBoxLayout(&host.window);
    auto* label = new SectionLabel(QStringLiteral("Storage"));
    auto* row = new DetailRow(QStringLiteral("Free"), QStringLiteral("120 GB"));
    layout->addWidget(label);
    layout->addWidget(row);
    host.window.resize(260, 80);
    host.window.show();
    // Gives the label and the row their geometry right away, before the row is rendered and its
    // width is used.
    layout->activate();

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Storage"));

    const QImage image = test::render(*row, QStringLiteral("detail-row"));
    // Title ink at the leading edge, value ink at the trailing edge, nothing in between.
    int leading = 0, middle = 0, trailing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Anything darker than 40 counts as background and is left out of all three bands.
            if (pixel(image, x, y).lightness() < 40)
                continue;
            (x < 40 ? leading : x > row->width() - 60 ? trailing : middle)++;
        }
    EXPECT_GT(leading, 10);
    EXPECT_GT(trailing, 10);
    EXPECT_EQ(middle, 0);
    // With room for both texts on one line, the height for this width is simply the preferred
    // height.
    EXPECT_EQ(row->heightForWidth(260), row->sizeHint().height());
    // A value too long for one line wraps and the row grows.
    row->setValue(QStringLiteral("a value long enough to need a second line in this row"));
    EXPECT_GT(row->heightForWidth(260), row->sizeHint().height() / 2 * 2 - 1);
    // More than two line heights at size 13 shows that the value really wrapped at this width.
    EXPECT_GT(row->heightForWidth(260), QFontMetrics(Fonts::font(13)).height() * 2);
}
