#include "widget/ClockFace.h"

#include "widget/ClockInstrument.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
    // The pixels painted into: the window's, or those of an image the face is rendered into.
    const double ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    const CalendarContext calendar = m_calendar();
    std::optional<ClockInstrument> instrument;
    if (m_entry)
        instrument.emplace(ClockInstrument{*m_entry, calendar});
    const StillKey key{size(), ratio, m_look.scheme, m_look.finish, m_look.foreground.rgba(), m_look.environment,
        instrument ? std::optional(instrument->dialRect(m_look.environment.family, contentsRect())) : std::nullopt};
    if (m_still.isNull() || !(key == m_stillKey)) {
        m_still = QImage((QSizeF(size()) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_still.setDevicePixelRatio(key.ratio);
        m_still.fill(Qt::transparent);
        QPainter still(&m_still);
        still.setRenderHint(QPainter::Antialiasing);
        paintContainer(still, rect(), m_look);
        if (instrument)
            instrument->paintStill(still, contentsRect(), m_look);
        m_stillKey = key;
    }
    // Qt hands the blend of a larger image or fill to its thread pool in slices, waking a worker
    // a dozen times for a face painted once a minute; in bands of fewer than 2^13 pixels it blends
    // here, on this thread.
    const QBrush still(m_still);
    const int rows = std::max(1, int(std::floor(maxBandPixels / std::max(1.0, width() * ratio) / ratio)));
    for (int y = 0; y < height(); y += rows)
        painter.fillRect(QRect(0, y, width(), std::min(rows, height() - y)), still);
    if (instrument)
        instrument->paintMoving(painter, contentsRect(), m_look);
}

} // namespace vesk
