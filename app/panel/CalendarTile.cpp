/*
 * Draws the calendar tile: a month title with week buttons, a strip of seven days, and below it
 * either an access message or the day's events. The whole content is discarded and built again
 * when the panel services signal a change, or when the timeline reaches a moment at which a Join
 * link may come or go. Clicks do not alter the widgets directly; they pass a new day or a request
 * to the services. One stored moment, set at the start of a rebuild, decides which event comes
 * first and which rows offer Join.
 */
#include "app/panel/CalendarTile.h"

#include "app/panel/PanelServices.h"
#include "shared/TileDates.h"
#include "shared/design/ClearLayout.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/SymbolButton.h"
#include "shared/design/ViewEnvironment.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace vesk {

namespace {

constexpr double captionFont = 11; // the platform's second caption size

// One day of the week strip: the narrow weekday over the day number on a rounded ground.
class DayCell : public QAbstractButton {
public:
    DayCell(QString weekday, QString number, bool selected, const CalendarTile::Metrics& m)
        : m_weekday(std::move(weekday)), m_number(std::move(number)), m_selected(selected), m_metrics(m)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("calendar-day"));
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override
    {
        // This sum has to match the layout in paintEvent: padding, weekday, a gap of 2, number,
        // padding.
        const double height = letter().height() + 2 + number().height() + 2 * m_metrics.cellPadding;
        return {int(std::ceil(std::max(letter().width(), number().width()))), int(std::ceil(height))};
    }
    // A minimum width of 1 lets seven cells shrink to fit a narrow tile.
    QSize minimumSizeHint() const override { return {1, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Selection swaps the roles of the colours: the text colour becomes the ground and the
        // surface colour the ink.
        const QColor ground = m_selected ? Finish::text(environment.scheme) : Finish::base(environment.scheme);
        const QColor ink = m_selected ? Finish::surface(environment.scheme) : Finish::text(environment.scheme);
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), 6), ground);
        // Centres the two lines if the cell is taller than its hint. With a height of 40, a hint
        // of 30 and a padding of 2, the weekday starts at 5 + 2 = 7.
        const double top = (height() - sizeHint().height()) / 2.0 + m_metrics.cellPadding;
        letter().draw(painter, QRectF(0, top, width(), letter().height()), ink);
        number().draw(painter, QRectF(0, top + letter().height() + 2, width(), number().height()), ink);
    }

private:
    FittedText letter() const { return {m_weekday, {m_metrics.weekdayFont}}; }
    FittedText number() const { return {m_number, {m_metrics.dayFont, QFont::DemiBold}}; }

    QString m_weekday;
    QString m_number;
    bool m_selected;
    CalendarTile::Metrics m_metrics;
};

// Reports a day cell as a button that can be selected, so assistive tools learn which day is
// chosen. The cast in state() relies on the factory below to pass nothing but DayCell widgets.
class DayCellAccessible : public QAccessibleWidget {
public:
    explicit DayCellAccessible(QWidget* cell) : QAccessibleWidget(cell, QAccessible::Button) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<const DayCell*>(widget())->selected();
        return s;
    }
};

QAccessibleInterface* dayCellFactory(const QString&, QObject* object)
{
    // DayCell has no Q_OBJECT, so its class name would read as QAbstractButton; the object name
    // identifies it instead. No other kind of widget may use this name, or the cast to DayCell
    // would be wrong. Returning null leaves other objects to the remaining factories.
    if (object && object->isWidgetType() && object->objectName() == QLatin1String("calendar-day"))
        return new DayCellAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The "Join" link of a meeting row.
class JoinLink : public QAbstractButton {
public:
    explicit JoinLink(double size) : m_text(QStringLiteral("Join"), {size, QFont::DemiBold})
    {
        setObjectName(QStringLiteral("calendar-join"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {int(std::ceil(m_text.width())), int(std::ceil(m_text.height()))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_text.draw(
            painter, QRectF(rect()), accent(environment.finish, environment.scheme), Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    FittedText m_text;
};

} // namespace

// The values are positional and follow the member order of Metrics, so reordering that struct
// changes their meaning. `dense` affects the spacing of the stack alone, 6 instead of 9.
CalendarTile::Metrics CalendarTile::metrics(bool compact, bool dense)
{
    const double stack = dense ? 6 : 9;
    if (compact)
        return {12, 2, 9, 11, 3, 10, 1, stack};
    return {18, 5, 11, 14, 8, 13, 2, stack};
}

CalendarTile::CalendarTile(PanelServices& services, platform::clock::Clock& clock, bool compact, bool dense,
    std::function<void()> engage, QWidget* parent)
    : QWidget(parent),
      openLink([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      m_services(services),
      m_clock(clock),
      m_compact(compact),
      m_dense(dense),
      m_engage(std::move(engage)),
      m_now(clock.now())
{
    // Accessibility factories are registered for the whole process, so the static makes the first
    // tile install this one and later tiles skip it.
    static const bool installed = [] {
        QAccessible::installFactory(dayCellFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("calendar-tile-content"));
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(int(std::lround(metrics(compact, dense).stackSpacing)));
    for (auto signal : {&PanelServices::agendaAccessChanged, &PanelServices::eventsChanged,
             &PanelServices::selectedDayChanged, &PanelServices::agendaBusyChanged})
        connect(&services, signal, this, &CalendarTile::rebuild);
    // The timeline calls rebuildAt with its own moment, whereas the signals above go through
    // rebuild, which uses the timeline and therefore needs it to exist.
    m_timeline = std::make_unique<TileTimeline>(
        clock, [this](Date now) { return nextEntry(now); }, [this](Date now) { rebuildAt(now); });
    rebuildAt(m_now);
}

CalendarTile::~CalendarTile() = default;

std::optional<Date> CalendarTile::nextEntry(Date now) const
{
    // The moments a join link can appear or leave: 300 s before each timed start, the start, the end.
    std::optional<Date> next;
    // The strict comparison moves past a moment once it is reached. For an event from 10:00 to
    // 10:30, 9:50 gives 9:55, 9:55 gives 10:00, and 10:30 gives nothing.
    for (const AgendaEvent& event : m_services.events()) {
        if (event.isAllDay)
            continue;
        for (Date entry : {event.start.adding(-joinLead), event.start, event.end})
            if (entry > now && (!next || entry < *next))
                next = entry;
    }
    return next;
}

// New events or another day can bring an earlier wake-up than the one already set, so the timeline
// is armed again after the content is rebuilt.
void CalendarTile::rebuild()
{
    rebuildAt(m_clock.now());
    m_timeline->rearm();
}

// A copy of the events that have rows since the last rebuild; empty when a message is shown
// instead.
std::vector<AgendaEvent> CalendarTile::listed() const
{
    return m_listed;
}

void CalendarTile::step(int days)
{
    const CalendarContext calendar = CalendarContext::current();
    // Counts calendar days rather than seconds, so a step of 7 keeps the weekday even when the
    // clocks change in between. A result outside the valid dates is dropped and the selection
    // stays.
    const QDate day = calendar.day(m_services.selectedDay()).addDays(days);
    if (day.isValid())
        m_services.selectDay(calendar.startOfDay(day));
}

QWidget* CalendarTile::header(const CalendarContext& calendar)
{
    const Metrics m = metrics(m_compact, m_dense);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new FittedLabel(TileDates::format(m_services.selectedDay(), m_dense ? "yMMM" : "yMMMM", calendar),
        {m.titleFont, QFont::DemiBold});
    title->setObjectName(QStringLiteral("calendar-title"));
    layout->addWidget(title);
    layout->addStretch();
    auto* previous = new SymbolButton(QStringLiteral("chevron.left"), QStringLiteral("Previous Week"), {17, 16}, 9);
    auto* next = new SymbolButton(QStringLiteral("chevron.right"), QStringLiteral("Next Week"), {17, 16}, 9);
    connect(previous, &QAbstractButton::clicked, this, [this] { step(-7); });
    connect(next, &QAbstractButton::clicked, this, [this] { step(7); });
    layout->addWidget(previous);
    layout->addWidget(next);
    if (!m_compact) {
        auto* today = new ControlButton(QStringLiteral("Today"));
        // This passes the present moment, not the start of the day, so the selected day may be any
        // time within it. Comparisons therefore go through calendar.day().
        connect(today, &QAbstractButton::clicked, this, [this] { m_services.selectDay(m_clock.now()); });
        layout->addWidget(today);
    }
    return row;
}

QWidget* CalendarTile::strip(const CalendarContext& calendar)
{
    const Metrics m = metrics(m_compact, m_dense);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("calendar-strip"));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(std::lround(m.stripSpacing)));
    const QDate selected = calendar.day(m_services.selectedDay());
    // The week's first day by calendar days, which holds across 23- and 25-hour days.
    const int back = (selected.dayOfWeek() - int(calendar.firstWeekday) + 7) % 7;
    // With weeks starting on Sunday (7), a selected Wednesday (3) gives (3 - 7 + 7) % 7 = 3 days
    // back. Without the added 7 the remainder would be -4, and the strip would start after the
    // selected day.
    const QDate weekStart = selected.isValid() ? selected.addDays(-back) : selected;
    for (int offset = 0; offset < 7; ++offset) {
        const QDate day = weekStart.addDays(offset);
        if (!day.isValid()) {
            // The stretch stands in for the missing cell, so the other days keep their columns.
            layout->addStretch(1);
            continue;
        }
        const Date start = calendar.startOfDay(day);
        auto* cell = new DayCell(calendar.locale.standaloneDayName(day.dayOfWeek(), QLocale::NarrowFormat),
            calendar.locale.toString(day.day()), day == selected, m);
        cell->setAccessibleName(TileDates::format(start, "EEEMMMd", calendar));
        connect(cell, &QAbstractButton::clicked, this, [this, start] { m_services.selectDay(start); });
        layout->addWidget(cell, 1);
    }
    return strip;
}

// An empty `button` leaves just the message, and `action` is then never used.
QWidget* CalendarTile::setupBlock(const QString& message, const QString& button, std::function<void()> action)
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new FittedLabel(message, {12}, FittedLabel::Ink::secondary));
    if (!button.isEmpty()) {
        auto* press = new ControlButton(button, true, false);
        // The button is off while a request runs; the busy signal rebuilds the tile, which sets it
        // afresh.
        press->setEnabled(!m_services.agendaBusy());
        connect(press, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
            // The engage callback is optional and runs before the action.
            if (m_engage)
                m_engage();
            action();
        });
        layout->addWidget(press, 0, Qt::AlignLeft);
    }
    return block;
}

// Builds one row: time, title and, while it applies, a Join link. With the 300 s lead, an event
// from 10:00 to 10:30 has no link at 9:54 (360 s left), gets it at 9:55 and loses it at 10:30.
// These limits have to agree with the moments in nextEntry, or the link would change late.
QWidget* CalendarTile::eventRow(const AgendaEvent& event, const CalendarContext& calendar)
{
    const Metrics m = metrics(m_compact, m_dense);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("calendar-event"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QString when = event.isAllDay ? QStringLiteral("All day") : TileDates::format(event.start, "jmm", calendar);
    // Assistive tools read the row as its title and time, never the store's key.
    row->setAccessibleName(event.title + QStringLiteral(", ") + when);
    layout->addWidget(new FittedLabel(when, {m.rowFont}));
    layout->addWidget(
        new FittedLabel(event.title, {m.rowFont, QFont::Medium}, FittedLabel::Ink::primary, m.titleLines), 1);
    // An event that does not end after it starts never offers Join.
    if (event.meetingURL && event.start.since(m_now) <= joinLead && m_now < event.end && event.start < event.end) {
        const QUrl url(*event.meetingURL);
        auto* join = new JoinLink(m.rowFont);
        join->setToolTip(QStringLiteral("Open meeting on ") + url.host());
        join->setAccessibleName(QStringLiteral("Join ") + event.title);
        // The URL is captured by value, because the event this row was built from can be replaced
        // while the row still exists.
        connect(join, &QAbstractButton::clicked, this, [this, url] {
            if (openLink)
                openLink(url);
        });
        layout->addWidget(join);
    }
    return row;
}

void CalendarTile::addDetails(const CalendarContext& calendar)
{
    // Cleared before the early returns below, so listed() does not keep events whose rows are
    // gone.
    m_listed.clear();
    switch (m_services.agendaAccess()) {
    case AgendaAccess::denied:
        // The settings pane it would open has no counterpart here, so only the message shows.
        m_stack->addWidget(setupBlock(QStringLiteral("Calendar access is off."), {}, {}));
        return;
    // An unavailable state also offers the button, so a request that failed can be tried again.
    case AgendaAccess::needsConsent:
    case AgendaAccess::unavailable:
        m_stack->addWidget(setupBlock(QStringLiteral("Show events from your computer’s calendar."),
            QStringLiteral("Allow Calendar Access"), [this] { m_services.requestAgenda(); }));
        return;
    case AgendaAccess::ready:
        break;
    }
    const std::vector<AgendaEvent>& events = m_services.events();
    if (events.empty()) {
        m_stack->addWidget(new FittedLabel(QStringLiteral("No events"), {12}, FittedLabel::Ink::secondary));
        return;
    }
    std::vector<AgendaEvent> candidates = events;
    std::size_t shown = candidates.size();
    if (m_compact) {
        // The event on desk moves to the front when the selected day is today; on other days the
        // list keeps its order. With A 9-10, B 11-12 and C 13-14 at 10:30, B is next, the order
        // becomes B, A, C, and a compact tile that is not dense shows B and A with "+1 more".
        const bool today = calendar.day(m_services.selectedDay()) == calendar.day(m_now);
        if (const auto desk = today ? AgendaEvent::onDesk(events, m_now) : std::nullopt) {
            candidates = {*desk};
            // Ids are compared because they begin with the position in the day's list, which tells
            // apart events that are otherwise equal.
            for (const AgendaEvent& event : events)
                if (event.id != desk->id)
                    candidates.push_back(event);
        }
        shown = std::min<std::size_t>(candidates.size(), m_dense ? 1 : 2);
    }
    // Outside compact mode `shown` is still the full count, so every event gets a row and no
    // "more" label follows.
    m_listed.assign(candidates.begin(), candidates.begin() + std::ptrdiff_t(shown));
    for (const AgendaEvent& event : m_listed)
        m_stack->addWidget(eventRow(event, calendar));
    if (shown < candidates.size()) {
        auto* more = new FittedLabel(
            QStringLiteral("+%1 more").arg(candidates.size() - shown), {captionFont}, FittedLabel::Ink::secondary);
        more->setObjectName(QStringLiteral("calendar-more"));
        m_stack->addWidget(more);
    }
}

void CalendarTile::rebuildAt(Date now)
{
    // Set before anything is built, because addDetails and eventRow read the stored moment rather
    // than the clock.
    m_now = now;
    // One calendar context serves the title, the strip and the rows, so they agree on zone and
    // locale within a rebuild.
    const CalendarContext calendar = CalendarContext::current();
    clearLayout(*m_stack);
    m_stack->addWidget(header(calendar));
    m_stack->addWidget(strip(calendar));
    addDetails(calendar);
    // Takes up the spare height, so the content stays at the top of a tall tile.
    m_stack->addStretch();
    // The number of rows may have changed, so the parent layout is told to ask for the size again.
    updateGeometry();
}

} // namespace vesk
