/*
 * Builds a CalendarTile on a store, clock and executor that the tests control, and reads back what
 * it shows. A test fills the store and sets the clock, then show() builds the services, completes
 * the queued read and builds the tile. After that the test clicks, selects a day or advances the
 * clock, and looks the widgets up again. Work given to the executor waits for drain(), which lets
 * a test see the tile both before and after a read or an access request.
 */
#include "app/panel/CalendarTile.h"
#include "app/panel/PanelServices.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "tests/panel/TileRender.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
using platform::calendar::AuthorizationStatus;

namespace {

const QString meetLink = QStringLiteral("https://meet.google.com/abc-defg-hij");

// Leaving out url gives the event the meeting link; passing std::nullopt makes an event without
// one, which must not get a Join button.
platform::calendar::StoreEvent meeting(const char* id, Date start, Date end, std::optional<QString> url = meetLink)
{
    auto event = storeEvent(id, start, end);
    event.url = std::move(url);
    return event;
}

// The end is the next day's start in Berlin, not the start plus 24 hours, so an event on 29 March
// 2026 lasts 23 hours and still ends at midnight.
platform::calendar::StoreEvent allDay(const char* id, QDate day)
{
    auto event = storeEvent(id, berlin().startOfDay(day), berlin().startOfDay(day.addDays(1)));
    event.isAllDay = true;
    return event;
}

class CalendarTileTest : public testing::Test, protected AgendaFixture {
protected:
    // Reads the agenda and shows a tile for it.
    CalendarTile& show(
        bool compact, bool dense, VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::dark)
    {
        // The old tile goes first, because it was built on the host and the services that are
        // replaced next and must not outlive them.
        tile.reset();
        host = std::make_unique<Host>(finish, scheme);
        services = std::make_unique<PanelServices>(PanelServices::Agenda{clock, executor, &store, berlin});
        // refresh() queues the read and drain() completes it, so the tile starts with the agenda
        // present. Store events and status have to be set before this point.
        services->refresh();
        executor.drain();
        // The callback notes whether the services are busy at that very moment. A false entry
        // therefore shows that the tile engaged before its request began.
        tile = std::make_unique<CalendarTile>(
            *services, clock, compact, dense, [this] { engaged.push_back(services->agendaBusy()); }, &host->window);
        tile->openLink = [this](const QUrl& url) { opened.push_back(url); };
        tile->resize(compact ? 260 : 380, 300);
        return *tile;
    }

    void select(QDate day)
    {
        services->selectDay(berlin().startOfDay(day));
        executor.drain();
    }

    // What the tile shows now, without the widgets a rebuild has let go.
    template <class W>
    std::vector<W*> shown(const QString& name = {})
    {
        // Widgets released with deleteLater() stay children of the tile until this event is
        // delivered, and no event loop runs here to do it. Without this line findChildren() could
        // also return rows and buttons of the former state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<W*> out;
        // isVisible() would be false for each child as long as the window itself is not on screen;
        // isHidden() still tells which ones were hidden by themselves.
        for (W* w : tile->findChildren<W*>(name))
            if (!w->isHidden())
                out.push_back(w);
        return out;
    }
    QString title() { return shown<FittedLabel>(QStringLiteral("calendar-title")).at(0)->text(); }
    std::vector<QString> strip()
    {
        std::vector<QString> out;
        for (QWidget* cell : shown<QWidget>(QStringLiteral("calendar-day")))
            out.push_back(cell->accessibleName());
        return out;
    }
    // Reads the selection as a screen reader would be told it. The result is a null string when no
    // cell is selected.
    QString selectedCell()
    {
        for (QWidget* cell : shown<QWidget>(QStringLiteral("calendar-day")))
            if (QAccessible::queryAccessibleInterface(cell)->state().selected)
                return cell->accessibleName();
        return {};
    }
    std::vector<QString> titles()
    {
        std::vector<QString> out;
        for (const AgendaEvent& event : tile->listed())
            out.push_back(event.title);
        return out;
    }
    QString more()
    {
        const auto lines = shown<FittedLabel>(QStringLiteral("calendar-more"));
        return lines.empty() ? QString() : lines.front()->text();
    }
    std::vector<QAbstractButton*> joins() { return shown<QAbstractButton>(QStringLiteral("calendar-join")); }
    // The accessible name finds buttons whose text does not match, and null means there is no such
    // button. Fetch it again after each change, since a rebuild may delete the one returned
    // earlier.
    QAbstractButton* button(const QString& text)
    {
        for (QAbstractButton* b : shown<QAbstractButton>())
            if (b->text() == text || b->accessibleName() == text)
                return b;
        return nullptr;
    }
    std::vector<QString> texts()
    {
        std::vector<QString> out;
        for (FittedLabel* t : shown<FittedLabel>())
            out.push_back(t->text());
        return out;
    }

    std::unique_ptr<PanelServices> services =
        std::make_unique<PanelServices>(PanelServices::Agenda{clock, executor, &store, berlin});
    std::unique_ptr<Host> host;
    std::unique_ptr<CalendarTile> tile;
    std::vector<bool> engaged; // whether the services were busy when each engage came
    std::vector<QUrl> opened;
};

} // namespace

// The strip begins on the locale's first weekday. A step back from 11 March selects Wednesday 4
// March, whose week is Sunday 1 to Saturday 7 in the United States and Monday 2 to Sunday 8 in
// Germany.
TEST_F(CalendarTileTest, WeekButtonsStepSevenDaysAndTheTitleFollowsTheSelectedDay)
{
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* firstCell; // the strip after stepping back from Wednesday 11 March
        const char* lastCell;
    };
    const Case cases[] = {{QLocale::English, QLocale::UnitedStates, "Sun, Mar 1", "Sat, Mar 7"},
        {QLocale::German, QLocale::Germany, "Mo., 2. März", "So., 8. März"}};
    for (const Case& c : cases) {
        UserLocale locale(c.language, c.territory);
        show(true, false);
        select({2026, 3, 11});
        button(QStringLiteral("Previous Week"))->click();
        executor.drain();
        EXPECT_EQ(services->selectedDay(), berlin().startOfDay({2026, 3, 4}));
        ASSERT_EQ(strip().size(), 7u);
        EXPECT_EQ(strip().front(), QString::fromUtf8(c.firstCell));
        EXPECT_EQ(strip().back(), QString::fromUtf8(c.lastCell));
        EXPECT_EQ(selectedCell(),
            c.language == QLocale::English ? QStringLiteral("Wed, Mar 4") : QStringLiteral("Mi., 4. März"));
    }

    // Across the clock change of 29 March and into April: the title is the selected day's month.
    show(true, false);
    // Seven calendar days on is midnight on 31 March. Adding 7 times 24 hours would give 01:00,
    // because 29 March has 23 hours. The strip then ends in April while the title stays with the
    // selected day in March.
    select({2026, 3, 24});
    button(QStringLiteral("Next Week"))->click();
    executor.drain();
    EXPECT_EQ(services->selectedDay(), berlin().startOfDay({2026, 3, 31}));
    EXPECT_EQ(title(), QStringLiteral("March 2026"));
    EXPECT_EQ(strip().back(), QStringLiteral("Sat, Apr 4"));
    button(QStringLiteral("Next Week"))->click();
    executor.drain();
    EXPECT_EQ(title(), QStringLiteral("April 2026"));
    EXPECT_EQ(strip().front(), QStringLiteral("Sun, Apr 5"));
    show(true, true);
    select({2026, 4, 7});
    EXPECT_EQ(title(), QStringLiteral("Apr 2026"));
    EXPECT_EQ(button(QStringLiteral("Previous Week"))->toolTip(), QStringLiteral("Previous Week"));
}

// The checks follow the clicks without a drain, so the selection and the strip have to change at
// once and not wait for a read.
TEST_F(CalendarTileTest, TodayOnlyAtFullSizeAndDayCellsSelect)
{
    show(true, false);
    EXPECT_EQ(button(QStringLiteral("Today")), nullptr);
    show(false, false);
    select({2026, 4, 20});
    button(QStringLiteral("Today"))->click();
    EXPECT_EQ(services->selectedDay(), at(2026, 3, 10, 0));
    // Today is Tuesday 10 March and the English week starts on Sunday 8 March, so index 4 is
    // Thursday 12 March.
    shown<QAbstractButton>(QStringLiteral("calendar-day")).at(4)->click();
    EXPECT_EQ(selectedCell(), QStringLiteral("Thu, Mar 12"));
    EXPECT_TRUE(engaged.empty()); // navigation never engages
}

TEST_F(CalendarTileTest, AccessStatesShowTheirPrompt)
{
    struct Case {
        AuthorizationStatus status;
        std::optional<QString> request; // the access button, when there is one
        const char* message;
    };
    // With access denied the message stands without a request button, while notDetermined and
    // unknown both lead to the same request.
    const Case cases[] = {
        {AuthorizationStatus::denied, std::nullopt, "Calendar access is off."},
        {AuthorizationStatus::notDetermined, QStringLiteral("Allow Calendar Access"),
            "Show events from your computer’s calendar."},
        {AuthorizationStatus::unknown, QStringLiteral("Allow Calendar Access"),
            "Show events from your computer’s calendar."},
    };
    for (const Case& c : cases) {
        store.status = c.status;
        show(false, false);
        const std::vector<QString> shownTexts = texts();
        EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), QString::fromUtf8(c.message)), shownTexts.end())
            << c.message;
        EXPECT_EQ(button(QStringLiteral("Calendar Settings")), nullptr);
        EXPECT_EQ(button(QStringLiteral("Allow Calendar Access")) != nullptr, c.request.has_value()) << c.message;
        EXPECT_TRUE(tile->listed().empty());
    }
}

TEST_F(CalendarTileTest, AccessButtonEngagesFirstAndWaitsWhileBusy)
{
    store.status = AuthorizationStatus::notDetermined;
    // Makes the request end in failure, so the prompt has to come back with its button enabled.
    store.requestFailure = QStringLiteral("no calendar service");
    show(true, false);
    button(QStringLiteral("Allow Calendar Access"))->click();
    EXPECT_EQ(engaged, std::vector<bool>{false}); // before the request made the services busy
    EXPECT_TRUE(services->agendaBusy());
    ASSERT_NE(button(QStringLiteral("Allow Calendar Access")), nullptr);
    EXPECT_FALSE(button(QStringLiteral("Allow Calendar Access"))->isEnabled());
    executor.drain();
    // A failed request keeps the prompt.
    EXPECT_FALSE(services->agendaBusy());
    ASSERT_NE(button(QStringLiteral("Allow Calendar Access")), nullptr);
    EXPECT_TRUE(button(QStringLiteral("Allow Calendar Access"))->isEnabled());
}

// Until the first read ends the tile shows the request button disabled, even with full access. The
// drain then either replaces it with the events or enables it.
TEST_F(CalendarTileTest, WhileTheStoreFirstWorksTheTileWaitsRatherThanAsks)
{
    for (const auto status : {AuthorizationStatus::fullAccess, AuthorizationStatus::notDetermined}) {
        SCOPED_TRACE(int(status));
        store.status = status;
        store.storeEvents = {storeEvent("standup", at(2026, 3, 10, 10), at(2026, 3, 10, 11))};
        // Repeats the steps of show() except for the drain, since the waiting state lasts just
        // while the first read is queued.
        tile.reset();
        host = std::make_unique<Host>(VeskFinish::graphite, ColorScheme::dark);
        services = std::make_unique<PanelServices>(PanelServices::Agenda{clock, executor, &store, berlin});
        services->refresh(); // the read is queued and not yet done
        tile = std::make_unique<CalendarTile>(
            *services, clock, false, false, [] {}, &host->window);
        EXPECT_TRUE(services->agendaBusy());
        ASSERT_NE(button(QStringLiteral("Allow Calendar Access")), nullptr);
        EXPECT_FALSE(button(QStringLiteral("Allow Calendar Access"))->isEnabled());

        executor.drain();
        EXPECT_FALSE(services->agendaBusy());
        if (status == AuthorizationStatus::fullAccess) {
            EXPECT_EQ(button(QStringLiteral("Allow Calendar Access")), nullptr);
            EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("standup")});
        } else {
            ASSERT_NE(button(QStringLiteral("Allow Calendar Access")), nullptr);
            EXPECT_TRUE(button(QStringLiteral("Allow Calendar Access"))->isEnabled());
        }
        // Later reads are not the first: nothing waits for them.
        clock.advance(PanelServices::agendaInterval + 1);
        services->refresh();
        EXPECT_FALSE(services->agendaBusy());
        executor.drain();
    }
}

TEST_F(CalendarTileTest, CompactTodayPutsTheMeetingOnTheDeskFirst)
{
    clock.setWall(at(2026, 3, 10, 9, 30));
    store.storeEvents = {allDay("holiday", {2026, 3, 10}), meeting("sync", at(2026, 3, 10, 9), at(2026, 3, 10, 10)),
        storeEvent("review", at(2026, 3, 10, 14), at(2026, 3, 10, 15)),
        storeEvent("tomorrow-a", at(2026, 3, 11, 8), at(2026, 3, 11, 9)), allDay("tomorrow-b", {2026, 3, 11}),
        storeEvent("tomorrow-c", at(2026, 3, 11, 12), at(2026, 3, 11, 13))};
    struct Case {
        bool compact, dense;
        QDate day;
        std::vector<QString> listed;
        QString more;
    };
    // At 9:30 sync is under way, so compact moves it ahead of holiday. Two of today's three events
    // fit there, which leaves "+1 more"; with dense one fits, which leaves "+2 more". Full size
    // lists all three in the services' order.
    const Case cases[] = {
        {true, false, {2026, 3, 10}, {"sync", "holiday"}, "+1 more"},
        {true, true, {2026, 3, 10}, {"sync"}, "+2 more"},
        {false, false, {2026, 3, 10}, {"holiday", "sync", "review"}, {}},
        // Another day keeps the services' order: all-day first.
        {true, false, {2026, 3, 11}, {"tomorrow-b", "tomorrow-a"}, "+1 more"},
    };
    for (const Case& c : cases) {
        show(c.compact, c.dense);
        select(c.day);
        EXPECT_EQ(titles(), c.listed) << c.day.toString().toStdString() << c.compact << c.dense;
        EXPECT_EQ(more(), c.more);
        EXPECT_EQ(int(shown<QWidget>(QStringLiteral("calendar-event")).size()), int(c.listed.size()));
    }
}

TEST_F(CalendarTileTest, JoinShowsFromFiveMinutesBeforeTheStartUntilTheEnd)
{
    // Two of these must get no button: one has no link and one has no length. By its start alone,
    // instant would qualify from 9:53, so the checks around 9:55 would catch it.
    store.storeEvents = {meeting("planning", at(2026, 3, 10, 10), at(2026, 3, 10, 10, 30)),
        meeting("unlinked", at(2026, 3, 10, 10), at(2026, 3, 10, 10, 30), std::nullopt),
        meeting("instant", at(2026, 3, 10, 9, 58), at(2026, 3, 10, 9, 58))};
    show(false, false);
    const std::vector<QString> listed = titles();
    auto joinsFor = [&] {
        std::vector<QString> out;
        for (QAbstractButton* join : joins())
            out.push_back(join->accessibleName());
        return out;
    };
    clock.advance(55 * 60 - 0.5);
    EXPECT_TRUE(joins().empty());
    clock.advance(0.5);
    EXPECT_EQ(tile->shown(), at(2026, 3, 10, 9, 55));
    EXPECT_EQ(joinsFor(), std::vector<QString>{QStringLiteral("Join planning")});
    EXPECT_EQ(joins().front()->toolTip(), QStringLiteral("Open meeting on meet.google.com"));
    joins().front()->click();
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(meetLink)});
    // 35 minutes less half a second after 9:55 is 10:29:59.5, still inside the meeting. The next
    // half second reaches 10:30, and the end itself no longer counts.
    clock.advance(35 * 60 - 0.5);
    EXPECT_EQ(joinsFor(), std::vector<QString>{QStringLiteral("Join planning")});
    clock.advance(0.5);
    EXPECT_TRUE(joins().empty());
    // The ended meeting loses its button but keeps its row.
    EXPECT_EQ(titles(), listed);
    EXPECT_EQ(tile->shown(), at(2026, 3, 10, 10, 30));
}

TEST_F(CalendarTileTest, TimelineArmsOnlyForTheNextJoinMoment)
{
    store.storeEvents = {meeting("planning", at(2026, 3, 10, 10), at(2026, 3, 10, 10, 30)),
        storeEvent("review", at(2026, 3, 10, 14), at(2026, 3, 10, 15))};
    show(true, false);
    std::vector<Date> rebuilds;
    // Each event gives three moments: five minutes before the start, the start and the end. Review
    // has no link and still gives 13:55.
    const std::vector<Date> expected{at(2026, 3, 10, 9, 55), at(2026, 3, 10, 10), at(2026, 3, 10, 10, 30),
        at(2026, 3, 10, 13, 55), at(2026, 3, 10, 14), at(2026, 3, 10, 15)};
    Date last = tile->shown();
    // The steps run from 9:00 to 16:00, an hour past the last moment. The expected moments fall on
    // whole minutes, so the steps hit them exactly, and an extra rebuild would add an entry and
    // fail the comparison.
    for (int minute = 0; minute < 7 * 60; ++minute) {
        clock.advance(60);
        if (tile->shown() != last)
            rebuilds.push_back(last = tile->shown());
    }
    EXPECT_EQ(rebuilds, expected);
}

TEST_F(CalendarTileTest, RendersEveryFlagFinishSchemeAndLocale)
{
    clock.setWall(at(2026, 3, 10, 9, 58));
    store.storeEvents = {allDay("Holiday", {2026, 3, 10}),
        meeting("Design review", at(2026, 3, 10, 10), at(2026, 3, 10, 11)),
        storeEvent("Lunch with a rather long title that wraps", at(2026, 3, 10, 12), at(2026, 3, 10, 13))};
    forEachLook([&](const Look& look) {
        show(look.compact, look.dense, look.finish, look.scheme);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tile->resize(tile->width(), tile->sizeHint().height());
        const QImage image = render(*tile, QStringLiteral("calendar-") + look.name, Qt::black, 2);
        // The selected day's cell has the text colour as its ground.
        QWidget* selected = nullptr;
        for (QWidget* cell : shown<QWidget>(QStringLiteral("calendar-day")))
            if (QAccessible::queryAccessibleInterface(cell)->state().selected)
                selected = cell;
        ASSERT_NE(selected, nullptr);
        // Two units below the top edge at mid-width, the point is meant to lie on the cell's
        // ground, clear of its text. It is doubled because the image is rendered at scale 2.
        const QPoint inside = selected->mapTo(tile.get(), QPoint(selected->width() / 2, 2)) * 2;
        EXPECT_LE(distance(pixel(image, inside.x(), inside.y()), Finish::text(look.scheme)), 2)
            << look.name.toStdString();
    });
}

TEST_F(CalendarTileTest, RowsShowTheLocalesShortTimeAndReadAsTitleAndTime)
{
    clock.setWall(at(2026, 3, 10, 1));
    store.storeEvents = {
        storeEvent("early", at(2026, 3, 10, 3, 50), at(2026, 3, 10, 4, 20)), allDay("holiday", {2026, 3, 10})};
    // In the English time U+202F, a narrow no-break space, stands before AM, so a plain space
    // would not match.
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        QString time;
    } cases[] = {
        // The C locale's own short form has seconds; the tile's never does.
        {QLocale::C, QLocale::AnyTerritory, QStringLiteral("03:50")},
        {QLocale::English, QLocale::UnitedStates, QStringLiteral("3:50\u202FAM")},
        {QLocale::German, QLocale::Germany, QStringLiteral("03:50")},
    };
    for (const Case& c : cases) {
        UserLocale locale(c.language, c.territory);
        SCOPED_TRACE(QLocale().name().toStdString());
        show(false, false);
        const std::vector<QString> shownTexts = texts();
        EXPECT_NE(std::ranges::find(shownTexts, c.time), shownTexts.end());
        std::vector<QString> names;
        for (QWidget* row : shown<QWidget>(QStringLiteral("calendar-event")))
            names.push_back(row->accessibleName());
        // The all-day event comes first although the store lists it second, and its "All day"
        // stays the same under the German locale.
        EXPECT_EQ(
            names, (std::vector<QString>{QStringLiteral("holiday, All day"), QStringLiteral("early, ") + c.time}));
    }
}
