/*
 * Lays a drawn clock and two lines of text over one button that opens the calendar. The texts are
 * empty until setScheduleDate() brings a date; it sets all three parts and then runs relayout(),
 * since the new text widths decide where everything goes. A vertical bar stacks the parts,
 * otherwise the clock stands to the left of the texts.
 */
#include "app/bar/BarClockTile.h"

#include "app/bar/BarButtonStyle.h"
#include "app/bar/BarClock.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/TileDates.h"
#include "shared/design/FittedLabel.h"

#include <algorithm>

namespace vesk {

BarClockTile::BarClockTile(BarTileContext context, QWidget* parent) : BarTile(context, parent)
{
    // The button gets no drawing function; its three children are the content.
    m_button = new BarButton({}, this);
    m_button->setObjectName(QStringLiteral("bar-clock"));
    m_button->setToolTip(QStringLiteral("Open calendar"));
    m_button->setAccessibleName(QStringLiteral("Open calendar"));
    connect(m_button, &QAbstractButton::clicked, this, [this] { m_context.panel.open(Module::calendar); });
    m_clock = new BarClock(Date(), m_context.signal(), m_button);
    m_day = new FittedLabel(QString(), TextStyle{8, QFont::Medium}, 1, m_button);
    m_day->setColor(BarTileContext::silver());
    m_time = new FittedLabel(QString(), TextStyle{12, QFont::DemiBold, Fonts::Design::standard, 0, 0.65}, 1, m_button);
    m_time->setColor(Qt::white);
    // Without this the children would take the mouse events and clicks on them would not press the
    // button.
    for (QWidget* w : {static_cast<QWidget*>(m_clock), static_cast<QWidget*>(m_day), static_cast<QWidget*>(m_time)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_context.model, &VeskModel::finishChanged, this, [this] { m_clock->setSignal(m_context.signal()); });
}

QString BarClockTile::dayText() const
{
    return m_day->text();
}

QString BarClockTile::timeText() const
{
    return m_time->text();
}

void BarClockTile::setScheduleDate(Date date)
{
    // Fetched once per call, so both texts are formatted with the same calendar.
    const CalendarContext calendar = CalendarContext::current();
    m_clock->setDate(date);
    m_day->setText(TileDates::format(date, "EEEd", calendar));
    m_time->setText(TileDates::format(date, "jmm", calendar));
    relayout();
}

void BarClockTile::relayout()
{
    m_button->setGeometry(rect());
    const double clock = 25;
    const double dayHeight = m_day->sizeHint().height();
    const double timeHeight = m_time->sizeHint().height();
    const double column = dayHeight + 2 + timeHeight;
    const double textWidth = std::max(m_day->sizeHint().width(), m_time->sizeHint().width());
    const auto place = [](QWidget* w, double x, double y, double width, double height) {
        w->setGeometry(QRectF(x, y, width, height).toRect());
    };
    if (vertical()) {
        const double available = width() - 8;
        // Text wider than the tile is held to its width less 4 on each side: in a tile 60 wide, a
        // text of 70 gets 52.
        const double w = std::min(textWidth, available);
        const double total = clock + 4 + column;
        const double top = (height() - total) / 2;
        place(m_clock, (width() - clock) / 2, top, clock, clock);
        const double left = (width() - w) / 2;
        place(m_day, left, top + clock + 4, w, dayHeight);
        place(m_time, left, top + clock + 4 + dayHeight + 2, w, timeHeight);
    } else {
        const double available = width() - 8 - clock - 5;
        const double w = std::min(textWidth, available);
        // Clock, gap and text are centred as one group: in a tile 100 wide with text of 40, the
        // clock starts at 15 and the text at 45.
        const double left = (width() - (clock + 5 + w)) / 2;
        place(m_clock, left, (height() - clock) / 2, clock, clock);
        const double top = (height() - column) / 2;
        place(m_day, left + clock + 5, top, w, dayHeight);
        place(m_time, left + clock + 5, top + dayHeight + 2, w, timeHeight);
    }
}

} // namespace vesk
