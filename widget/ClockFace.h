#pragma once

#include "platform/widgets/WidgetContent.h"
#include "shared/CalendarContext.h"
#include "widget/ClockEntry.h"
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
        bool operator==(const StillKey&) const = default;
    };

    std::function<CalendarContext()> m_calendar;
    std::optional<ClockEntry> m_entry;
    WidgetLook m_look;
    // The container and the dial's face, which a new minute leaves as they were: drawn once and
    // copied under the hands and texts at each repaint.
    QImage m_still;
    StillKey m_stillKey;
};

} // namespace vesk
