#pragma once

#include "platform/widgets/WidgetCenter.h"

namespace platform::widgets {

class DesktopWidgets;

// The widget center inside the host: the intents its buttons run reload the host's own timelines.
class LocalWidgetCenter final : public WidgetCenter {
public:
    explicit LocalWidgetCenter(DesktopWidgets& desktop) : m_desktop(desktop) {}

    void reloadTimelines(const QString& kind) override;
    void reloadAllTimelines() override;

private:
    DesktopWidgets& m_desktop;
};

} // namespace platform::widgets
