#pragma once

#include "platform/widgets/WidgetContent.h"
#include "shared/CalendarContext.h"
#include "widget/ClockEntry.h"
#include "widget/ClockInstrument.h"
#include "widget/WidgetChassis.h"

#include <QImage>

#include <functional>
#include <optional>

namespace vesk {

// The clock widget's face: no buttons and no link, so a click gets the host's default.
class ClockFace final : public platform::widgets::WidgetContent {
    Q_OBJECT

public:
    explicit ClockFace(
        std::function<CalendarContext()> calendar = &CalendarContext::current, QWidget* parent = nullptr);

    void show(const platform::widgets::TimelineEntry& entry,
        const platform::widgets::WidgetEnvironment& environment) override;
    std::optional<QUrl> url() const override { return std::nullopt; }

    const WidgetLook& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the still layer was drawn for; another size, look or dial place draws it again.
    struct StillKey {
        QSize size;
        double ratio = 1;
        ColorScheme scheme = ColorScheme::light;
        VeskFinish finish = VeskFinish::graphite;
        QRgb foreground = 0;
        platform::widgets::WidgetEnvironment environment;
        std::optional<QRectF> dial;
        std::optional<QRectF> header;
        bool headerInStill = false;
        bool operator==(const StillKey&) const = default;
    };
    // A symbol is drawn at the scale of the device painted on, which for the layer is its image:
    // the header joins the layer only where that scale is the face's own.
    StillKey stillKey(const std::optional<ClockInstrument>& instrument, double ratio) const;

    std::function<CalendarContext()> m_calendar;
    std::optional<ClockEntry> m_entry;
    // The entry as `show` read it, with the calendar and texts it formatted: the paint that follows
    // uses them rather than reading the zone and formatting again; later paints read afresh.
    std::optional<ClockInstrument> m_shown;
    // The date and zone lines as last formatted, with what they depend on: the calendar, the local
    // day and the offset from UTC. A new minute mostly changes none of these.
    struct Lines {
        CalendarContext calendar;
        QDate day;
        int offset = 0;
        QString date;
        QString zone;
    };
    std::optional<Lines> m_lines;
    WidgetLook m_look;
    std::optional<ColorScheme> m_imposedScheme;
    // The container and the dial's face, which a new minute leaves as they were: drawn once and
    // copied under the hands and texts at each repaint.
    QImage m_still;
    StillKey m_stillKey;
};

} // namespace vesk
