#pragma once

#include "platform/widgets/WidgetContent.h"
#include "shared/CalendarContext.h"
#include "widget/ClockEntry.h"
#include "widget/WidgetChassis.h"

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
    std::function<CalendarContext()> m_calendar;
    std::optional<ClockEntry> m_entry;
    WidgetLook m_look;
};

} // namespace vesk
