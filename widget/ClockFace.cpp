#include "widget/ClockFace.h"

#include "widget/ClockInstrument.h"

#include <QPainter>

namespace vesk {

ClockFace::ClockFace(std::function<CalendarContext()> calendar, QWidget* parent)
    : WidgetContent(parent), m_calendar(std::move(calendar))
{
    setObjectName(QStringLiteral("widget-clock"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void ClockFace::show(
    const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment)
{
    const auto* clock = dynamic_cast<const ClockEntry*>(&entry);
    if (!clock)
        return;
    m_entry = *clock;
    m_look = widgetChassis(clock->appearance, clock->finish, environment);
    applyChassis(*this, m_look);
    setAccessibleName(ClockInstrument{*m_entry, m_calendar()}.accessibleText(environment.family));
    update();
}

void ClockFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintContainer(painter, rect(), m_look);
    if (m_entry)
        ClockInstrument{*m_entry, m_calendar()}.paint(painter, contentsRect(), m_look);
}

} // namespace vesk
