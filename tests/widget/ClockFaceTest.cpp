// The clock face: hands, the dial's side per family, the text lines by locale, and renders.
#include "tests/support/TestEnvironment.h"
#include "tests/widget/FaceRender.h"
#include "widget/ClockDial.h"
#include "widget/ClockFace.h"
#include "widget/ClockInstrument.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;

namespace {

// Zone and locale are fixed here, so the expected hands and texts do not follow the settings of
// the machine that runs the tests. A test that names no locale gets US English.
CalendarContext calendar(const char* zone, QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    return CalendarContext::with(QTimeZone(zone), locale);
}

// The numbers are a wall time in the calendar's own zone, so the same arguments mean another
// instant under another zone. A wall time that occurs twice, such as 01:00 on 3 November 2024 in
// Los Angeles, cannot be told apart through these arguments.
Date localTime(int year, int month, int day, int hour, int minute, const CalendarContext& calendar)
{
    return calendar.date(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

TEST(ClockDial, HandsTurnWithHourAndMinute)
{
    struct Case {
        int hour, minute;
        double hourHand, minuteHand;
    };
    // The hour hand turns 30 degrees an hour and half a degree a minute, the minute hand 6 degrees
    // a minute. 10:10 gives 300 + 5 = 305 and 60; 15:45 gives 3 * 30 + 22.5 = 112.5 and 270. Noon
    // and midnight must both come out as 0, not 360, so the hour has to wrap at twelve.
    const Case cases[] = {{10, 10, 305, 60}, {12, 0, 0, 0}, {0, 0, 0, 0}, {15, 45, 112.5, 270}};
    // One locale writes a 12-hour clock and the other a 24-hour clock; the angles must be the same
    // for both.
    for (const char* locale : {"en_US", "de_DE"}) {
        const CalendarContext cal = calendar("Europe/Berlin", QLocale(QString::fromLatin1(locale)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " " + locale);
            const auto hands = ClockDial::hands(localTime(2024, 6, 10, c.hour, c.minute, cal), cal);
            EXPECT_DOUBLE_EQ(hands.hour, c.hourHand);
            EXPECT_DOUBLE_EQ(hands.minute, c.minuteHand);
        }
    }
}

TEST(ClockIndices, TwelveHourMarksAndFortyEightMinuteMarks)
{
    // A side of 200 puts the centre at (100, 100) with a radius of 100, so a fraction of the
    // radius reads directly as a distance: 0.70 is 70.
    const QRectF square(0, 0, 200, 200);
    const QPainterPath major = ClockIndices{true}.path(square);
    const QPainterPath minor = ClockIndices{false}.path(square);
    // Each mark is a separate line of two path elements, a move and a line. Twelve hour marks make
    // 24 elements. The minute marks leave out the twelve places the hour marks hold, so 60 - 12 =
    // 48 of them make 96.
    EXPECT_EQ(major.elementCount(), 24);
    EXPECT_EQ(minor.elementCount(), 96);
    // The first hour mark stands at 12 o'clock from 0.70 to 0.87 of the radius.
    EXPECT_NEAR(major.elementAt(0).x, 100, 1e-9);
    // Qt's y axis grows downward, so a mark above the centre has the smaller y. The inner end
    // comes first, at y 30, and the outer end follows at y 13.
    EXPECT_NEAR(major.elementAt(0).y, 100 - 70, 1e-9);
    EXPECT_NEAR(major.elementAt(1).y, 100 - 87, 1e-9);
    // The first minute mark is one minute clockwise of 12.
    EXPECT_GT(minor.elementAt(0).x, 100);
}

TEST(ClockInstrument, DialSideByFamilyWithAOnePointFloor)
{
    struct Case {
        WidgetFamily family;
        QSizeF area;
        double side;
    };
    // The small dial is the lesser of 0.85 of the width and 0.77 of the height: 138 by 138 gives
    // 117.3 against 106.26, so the height decides. The medium one is the lesser of 0.43 of the
    // width and 0.96 of the height: 200 by 170 gives 86 against 163.2. The half-point square would
    // come to 0.385 and the empty area to 0; both are raised to 1, so the side is never zero.
    const Case cases[] = {
        {WidgetFamily::small, {138, 138}, 138 * 0.77},
        {WidgetFamily::small, {200, 100}, 77},          // wider than tall: the height decides
        {WidgetFamily::small, {50, 138}, 42.5},         // narrow: 0.85 of the width
        {WidgetFamily::medium, {332, 138}, 0.96 * 138}, // 0.43 of the width would be 142.76
        {WidgetFamily::medium, {200, 170}, 0.43 * 200},
        {WidgetFamily::medium, {400, 100}, 96},
        {WidgetFamily::large, {332, 350}, 231},
        {WidgetFamily::small, {0.5, 0.5}, 1},
        {WidgetFamily::large, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ClockInstrument::dialSide(c.family, c.area), c.side)
            << rawValue(c.family) << " " << c.area.width() << "x" << c.area.height();
    }
}

TEST(ClockInstrument, TextLinesFollowTheLocaleAndZone)
{
    struct Case {
        const char* zone;
        const char* locale;
        // The year 2024 and day 14 are fixed in the loop below, so a case varies only the month
        // and the time.
        int month, hour, minute;
        const char* time;
        const char* date;
        const char* zoneName;
    };
    // January and July in the same zone show that the abbreviation follows daylight saving time at
    // the entry's date. The German case changes the clock format, the order of the date and the
    // zone's abbreviation together.
    const Case cases[] = {
        {"America/Los_Angeles", "en_US", 1, 15, 45, "3:45 PM", "Sun, Jan 14", "PST"},
        {"America/Los_Angeles", "en_US", 7, 9, 41, "9:41 AM", "Sun, Jul 14", "PDT"},
        {"Europe/Berlin", "de_DE", 1, 15, 45, "15:45", "So., 14. Jan.", "MEZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const CalendarContext cal = calendar(c.zone, QLocale(QString::fromLatin1(c.locale)));
        const ClockEntry entry(localTime(2024, c.month, 14, c.hour, c.minute, cal), std::nullopt, std::nullopt);
        const ClockInstrument instrument{entry, cal};
        // Newer locale data puts a narrow no-break space, U+202F, before AM and PM where older
        // data has a plain space. Replacing it lets the same expectation hold with either.
        EXPECT_EQ(instrument.digitalTime().replace(QChar(0x202F), u' '), QString::fromUtf8(c.time));
        EXPECT_EQ(instrument.dateLine(), QString::fromUtf8(c.date));
        EXPECT_EQ(instrument.zoneLine(), QString::fromUtf8(c.zoneName));
    }
}

TEST(ClockFace, RendersEveryFamilyInBothSchemesAndFinishes)
{
    // The same moment is drawn in twelve combinations: three families, two appearances and two
    // finishes. At 10:10 both hands point into the upper half of the dial, which the colour probe
    // below depends on.
    const CalendarContext cal = calendar("America/Los_Angeles");
    const Date tenTen = localTime(2024, 1, 14, 10, 10, cal);
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        for (VeskAppearance appearance : {VeskAppearance::light, VeskAppearance::dark}) {
            for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
                const QString name =
                    QStringLiteral("widget-clock-%1-%2-%3").arg(rawText(family), rawText(appearance), rawText(finish));
                SCOPED_TRACE(name.toStdString());
                ClockFace face([cal] { return cal; });
                const QSizeF size = platform::widgets::familySize(family);
                face.resize(size.toSize());
                // These margins must agree with the rectangle given to dialRect() below, which
                // starts at 16 and is 32 shorter each way. If only one of them changed, the probes
                // would look beside the dial.
                face.setContentsMargins(16, 16, 16, 16);
                // The environment says light in every combination, while the entry's appearance
                // varies. The dark cases can therefore pass only if the entry's stored appearance
                // wins over the environment's scheme.
                face.show(ClockEntry(tenTen, appearance, finish),
                    WidgetEnvironment{family, ColorScheme::light, RenderingMode::fullColor, true});
                // The image has two pixels for each point. The device pixel ratio lets the face
                // draw in points, and the probes below multiply by 2 to get back to pixels.
                QImage image(size.toSize() * 2, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(2);
                // A new QImage holds undefined pixels, so without this fill the check for clear
                // corners would mean nothing.
                image.fill(Qt::transparent);
                face.render(&image);
                // A failed save ends the whole test, not just this combination.
                ASSERT_TRUE(image.save(test::renderPath(name)));

                const WidgetPalette palette{
                    appearance == VeskAppearance::dark ? ColorScheme::dark : ColorScheme::light, finish};
                EXPECT_EQ(face.look().scheme, palette.scheme);
                // The corners stay clear; the dial's face is the surface colour beside its hub.
                EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
                const QRectF dial = ClockInstrument{ClockEntry(tenTen, appearance, finish), cal}.dialRect(
                    family, QRectF(16, 16, size.width() - 32, size.height() - 32));
                // The probe lies left of the hub and below it, while the hands at 10:10 stand at
                // 305 and 60 degrees, both above it. Its distance is about 0.22 of the width, or
                // 0.45 of the radius, so it also stays inside the marks, which begin at 0.70.
                const QPoint probe = ((dial.center() + QPointF(-0.2 * dial.width(), 0.1 * dial.width())) * 2).toPoint();
                const QColor seen(image.pixel(probe));
                EXPECT_NEAR(seen.red(), palette.surface().red(), 3) << seen.name().toStdString();
                // The cap is the accent: yellow or amber in graphite, ink in monochrome.
                const QColor cap(image.pixel((dial.center() * 2).toPoint()));
                EXPECT_NEAR(cap.red(), palette.accent().red(), 6) << cap.name().toStdString();
                EXPECT_NEAR(cap.blue(), palette.accent().blue(), 6) << cap.name().toStdString();
                EXPECT_EQ(face.url(), std::nullopt);
                EXPECT_TRUE(face.accessibleName().contains(QStringLiteral("10:10")))
                    << face.accessibleName().toStdString();
                // Comparing two truth values checks both ways: medium and large must name the
                // clock, and small must not.
                EXPECT_EQ(face.accessibleName().contains(QStringLiteral("Clock")), family != WidgetFamily::small);
            }
        }
    }
}

namespace {

// The clock painted whole at every repaint, with no layer kept between repaints.
class WholeClock final : public QWidget {
public:
    WholeClock(const ClockEntry& entry, const CalendarContext& calendar, const WidgetLook& look)
        : m_entry(entry), m_calendar(calendar), m_look(look)
    {
        // Without this, Qt would fill the widget's background first, and the plate's corners would
        // not stay transparent as the comparison needs.
        setAttribute(Qt::WA_TranslucentBackground);
        // The margins decide contentsRect(), and so where the instrument is painted. They have to
        // match those of the face it is compared with, or every pixel would be shifted.
        setContentsMargins(int(test::faceMargin), int(test::faceMargin), int(test::faceMargin), int(test::faceMargin));
        resize(platform::widgets::familySize(look.environment.family).toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The container goes first because the instrument is painted on top of it.
        paintContainer(painter, rect(), m_look);
        ClockInstrument{m_entry, m_calendar}.paint(painter, contentsRect(), m_look);
    }

private:
    // Only a reference is kept, so the entry must outlive the widget; the calendar and the look
    // are copies.
    const ClockEntry& m_entry;
    CalendarContext m_calendar;
    WidgetLook m_look;
};

} // namespace

TEST(ClockFace, ItsStillLayerGivesThePixelsOfPaintingEverythingAtOnce)
{
    // One face through a new minute, another look and another family: the layer of what stays is
    // drawn again where it must be, and never shows a look or a size it no longer has.
    const CalendarContext cal = calendar("Europe/Berlin");
    struct Step {
        WidgetFamily family;
        ColorScheme scheme;
        RenderingMode rendering;
        int minute;
    };
    // The steps change what the still layer depends on: first the minute alone, then the scheme
    // with the minute left at 11, then the rendering mode, then the family alone, and finally
    // family, scheme and mode together. Keeping the minute while the scheme changes catches a
    // layer that is renewed only when time moves on.
    const Step steps[] = {
        {WidgetFamily::large, ColorScheme::light, RenderingMode::fullColor, 10},
        {WidgetFamily::large, ColorScheme::light, RenderingMode::fullColor, 11},
        {WidgetFamily::large, ColorScheme::dark, RenderingMode::fullColor, 11},
        {WidgetFamily::large, ColorScheme::dark, RenderingMode::accented, 12},
        {WidgetFamily::small, ColorScheme::dark, RenderingMode::accented, 12},
        {WidgetFamily::medium, ColorScheme::light, RenderingMode::fullColor, 13},
    };
    // One face serves all the steps. A new face for each would have no earlier layer to reuse, and
    // the test would prove nothing about it.
    ClockFace face([cal] { return cal; });
    for (const Step& step : steps) {
        SCOPED_TRACE(rawText(step.family).toStdString() + " :" + std::to_string(step.minute));
        // The entry names no appearance of its own, which leaves the step's scheme as the only one
        // given.
        const ClockEntry entry(localTime(2024, 3, 9, 10, step.minute, cal), std::nullopt, VeskFinish::graphite);
        const QImage layered =
            test::renderFace(face, entry, WidgetEnvironment{step.family, step.scheme, step.rendering, true});
        // The look is read after renderFace(), once the face has taken on this step's environment;
        // earlier it would still be the previous step's.
        WholeClock whole(entry, cal, face.look());
        QImage reference(layered.size(), QImage::Format_ARGB32_Premultiplied);
        reference.setDevicePixelRatio(2);
        reference.fill(Qt::transparent);
        whole.render(&reference);
        // QImage equality compares size, format and pixels with no tolerance, which is why the
        // reference takes the layered image's size and the premultiplied format.
        EXPECT_EQ(layered, reference);
    }
}

TEST(ClockFace, ANewMinuteOnScreenRepaintsOnlyWhatMovesAndShowsWhatAWholeRepaintWould)
{
    // On screen, the window keeps what a repaint leaves out: after each new minute its pixels must
    // still be those of the face painted whole, and the repaint must leave the still parts out.
    struct Case {
        WidgetFamily family;
        int fromMonth, fromDay, fromHour, fromMinute;
        int toMonth, toDay, toHour, toMinute;
    };
    // All but one of the moves are a single minute, including the two across a clock change: 01:59
    // PST is followed by 03:00 PDT, and 01:59 PDT by 01:00 PST. The move from 01:07 to 13:48
    // swings both hands far from where they were, so the old hands must be erased in a distant
    // place.
    const Case cases[] = {
        {WidgetFamily::small, 1, 13, 10, 10, 1, 13, 10, 11}, {WidgetFamily::medium, 1, 13, 9, 59, 1, 13, 10, 0},
        {WidgetFamily::large, 1, 13, 23, 59, 1, 14, 0, 0}, // the date and the weekday change too
        {WidgetFamily::large, 1, 13, 1, 7, 1, 13, 13, 48}, // a longer time line
        {WidgetFamily::medium, 3, 10, 1, 59, 3, 10, 3, 0}, // PST to PDT on the same day
        {WidgetFamily::large, 11, 3, 1, 59, 11, 3, 1, 0},  // PDT to PST: the same hour again
    };
    const CalendarContext cal = calendar("America/Los_Angeles");
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.family).toStdString() + " " + std::to_string(c.toMonth) + "/" + std::to_string(c.toDay)
            + " " + std::to_string(c.toHour) + ":" + std::to_string(c.toMinute));
        const WidgetEnvironment environment{c.family, ColorScheme::dark, RenderingMode::fullColor, true};
        const ClockEntry from(
            localTime(2024, c.fromMonth, c.fromDay, c.fromHour, c.fromMinute, cal), std::nullopt, VeskFinish::graphite);
        // The hour after the clocks go back is told apart by the offset: an hour after the first.
        const Date toDate =
            c.toMonth == 11 ? from.date.adding(60) : localTime(2024, c.toMonth, c.toDay, c.toHour, c.toMinute, cal);
        const ClockEntry to(toDate, std::nullopt, VeskFinish::graphite);

        ClockFace face([cal] { return cal; });
        face.setWindowFlag(Qt::FramelessWindowHint);
        face.resize(platform::widgets::familySize(c.family).toSize());
        face.setContentsMargins(16, 16, 16, 16);
        std::vector<QRegion> painted;
        // The filter sees each event before the face does and notes the region asked for. It is
        // declared after the list it refers to, so it is destroyed first.
        struct Watch final : QObject {
            std::vector<QRegion>& regions;
            explicit Watch(std::vector<QRegion>& r) : regions(r) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    regions.push_back(static_cast<QPaintEvent*>(event)->region());
                // Returning false passes the event on; returning true would keep the face from
                // painting at all.
                return false;
            }
        } watch(painted);
        // The filter is in place before the window opens, so the first paint is recorded too and
        // the wait below can end.
        face.installEventFilter(&watch);
        face.show(from, environment);
        // The face's show() with an entry only hands over content here; the window itself is
        // opened by setVisible().
        face.setVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&face));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.empty(); }));
        // What the showing still has due (the update asked for before the window was exposed) is
        // painted now, so that the next paint is the minute's alone.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // With the earlier paints dropped, front() below is the first paint after the new minute.
        painted.clear();

        face.show(to, environment);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.empty(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(QRegion(face.rect()).subtracted(painted.front()).isEmpty())
            << "the whole window was painted again";
        // The grab reads what the window holds, including pixels a partial repaint left alone.
        // Calling render() on this face would draw it all anew and hide anything stale.
        const QImage shown =
            face.screen()->grabWindow(face.winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

        // This face has never shown the earlier minute, so it has no old pixels or layer to carry
        // over.
        ClockFace fresh([cal] { return cal; });
        fresh.resize(face.size());
        fresh.setContentsMargins(16, 16, 16, 16);
        fresh.show(to, environment);
        QImage reference(shown.size(), QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::transparent);
        fresh.render(&reference);
        // The plate's rounded corners are compared nowhere: the offscreen window's store never
        // clears what lies outside the plate.
        int stale = 0, compared = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                // Only pixels that are fully opaque in the reference are compared, which leaves
                // out the corners and their smoothed edge.
                if (qAlpha(reference.pixel(x, y)) != 255)
                    continue;
                ++compared;
                stale += shown.pixel(x, y) != reference.pixel(x, y);
            }
        // This guards the check that follows: a mostly transparent reference would compare almost
        // nothing and still report no stale pixels. For an image of 100 by 100, more than 9000
        // pixels must have been compared.
        EXPECT_GT(compared, reference.width() * reference.height() * 9 / 10);
        EXPECT_EQ(stale, 0);
    }
}
