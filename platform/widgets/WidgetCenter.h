#pragma once

#include <QString>

namespace platform::widgets {

// Asks the widget host to rebuild timelines. Called on the main thread; the host may be absent,
// in which case a request is simply not seen.
class WidgetCenter {
public:
    virtual ~WidgetCenter() = default;
    virtual void reloadTimelines(const QString& kind) = 0;
    virtual void reloadAllTimelines() = 0;
};

} // namespace platform::widgets
