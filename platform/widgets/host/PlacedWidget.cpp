/*
 * Writes one widget record to a JSON object and reads it back under the same six keys.
 */
#include "platform/widgets/host/PlacedWidget.h"

namespace platform::widgets {

void PlacedWidget::toJson(vesk::json::Object& obj) const
{
    vesk::json::put(obj, "id", id);
    vesk::json::put(obj, "kind", kind);
    vesk::json::put(obj, "family", family);
    vesk::json::put(obj, "screen", screen);
    vesk::json::put(obj, "position", position);
    vesk::json::put(obj, "configuration", configuration);
}

PlacedWidget PlacedWidget::fromJson(const vesk::json::Object& obj)
{
    // The configuration alone may be missing; such a record loads with an empty one, and the
    // parameters' defaults then apply.
    return PlacedWidget{vesk::json::req<QUuid>(obj, "id"), vesk::json::req<QString>(obj, "kind"),
        vesk::json::req<QString>(obj, "family"), vesk::json::req<QString>(obj, "screen"),
        vesk::json::req<vesk::Point>(obj, "position"),
        vesk::json::opt<Configuration>(obj, "configuration").value_or(Configuration{})};
}

} // namespace platform::widgets
