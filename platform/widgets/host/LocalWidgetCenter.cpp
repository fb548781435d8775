/*
 * Passes reload requests to the desktop's timelines: one kind by name, or an empty list for all.
 */
#include "platform/widgets/host/LocalWidgetCenter.h"

#include "platform/widgets/host/DesktopWidgets.h"

namespace platform::widgets {

void LocalWidgetCenter::reloadTimelines(const QString& kind)
{
    m_desktop.reload({kind});
}

void LocalWidgetCenter::reloadAllTimelines()
{
    m_desktop.reload({});
}

} // namespace platform::widgets
