#include "widget/ClockFace.h"

#include "widget/ClockInstrument.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesk {

namespace {

constexpr double maxBandPixels = 8191;

} // namespace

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
    m_shown.reset();
    m_entry = *clock;
    m_look = widgetChassis(clock->appearance, clock->finish, environment);
    // Imposing a scheme repaints the whole face: a new minute in the same scheme leaves it be.
    if (m_imposedScheme != m_look.scheme) {
        applyChassis(*this, m_look);
        m_imposedScheme = m_look.scheme;
    }
    m_shown.emplace(ClockInstrument{*m_entry, m_calendar()});
    const QDateTime local = m_shown->calendar.local(m_entry->date);
    if (m_lines && m_lines->calendar == m_shown->calendar && m_lines->day == local.date()
        && m_lines->offset == local.offsetFromUtc()) {
        m_shown->formattedDate = m_lines->date;
        m_shown->formattedZone = m_lines->zone;
    }
    setAccessibleName(m_shown->accessibleText(environment.family));
    if (environment.family != platform::widgets::WidgetFamily::small)
        m_lines =
            Lines{m_shown->calendar, local.date(), local.offsetFromUtc(), m_shown->dateLine(), m_shown->zoneLine()};
    // A new minute over the same still layer moves only the hands and the lines; clearing and
    // copying the whole window each minute would cost more than drawing them.
    if (!m_still.isNull() && stillKey(m_shown, devicePixelRatioF()) == m_stillKey)
        update(m_shown->movingRegion(environment.family, contentsRect()));
    else
        update();
}

ClockFace::StillKey ClockFace::stillKey(const std::optional<ClockInstrument>& instrument, double ratio) const
{
    const auto family = m_look.environment.family;
    return {size(), ratio, m_look.scheme, m_look.finish, m_look.foreground.rgba(), m_look.environment,
        instrument ? std::optional(instrument->dialRect(family, contentsRect())) : std::nullopt,
        instrument ? instrument->headerRect(family, contentsRect()) : std::nullopt, ratio == devicePixelRatioF()};
}

void ClockFace::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pixels painted into: the window's, or those of an image the face is rendered into.
    const double ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    std::optional<ClockInstrument> instrument = std::exchange(m_shown, std::nullopt);
    if (!instrument && m_entry)
        instrument.emplace(ClockInstrument{*m_entry, m_calendar()});
    const StillKey key = stillKey(instrument, ratio);
    if (m_still.isNull() || !(key == m_stillKey)) {
        // Drawn again for a part of the window only, the rest would keep the old layer.
        if (!QRegion(rect()).subtracted(event->region()).isEmpty())
            update();
        m_still = QImage((QSizeF(size()) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_still.setDevicePixelRatio(key.ratio);
        m_still.fill(Qt::transparent);
        QPainter still(&m_still);
        still.setRenderHint(QPainter::Antialiasing);
        paintContainer(still, rect(), m_look);
        if (instrument)
            instrument->paintStill(still, contentsRect(), m_look, key.headerInStill);
        m_stillKey = key;
    }
    // Qt hands the blend of a larger image or fill to its thread pool in slices, waking a worker
    // a dozen times for a face painted once a minute; in bands of fewer than 2^13 pixels it blends
    // here, on this thread.
    // Only the rectangles being repainted are filled: the rest would be clipped away pixel by pixel.
    const QBrush still(m_still);
    for (const QRect& part : event->region() & rect()) {
        const int rows = std::max(1, int(std::floor(maxBandPixels / std::max(1.0, part.width() * ratio) / ratio)));
        for (int y = part.top(); y <= part.bottom(); y += rows)
            painter.fillRect(QRect(part.left(), y, part.width(), std::min(rows, part.bottom() + 1 - y)), still);
    }
    if (instrument)
        instrument->paintMoving(painter, contentsRect(), m_look, !m_stillKey.headerInStill);
}

} // namespace vesk
