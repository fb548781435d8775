#pragma once

#include "platform/widgets/Timeline.h"
#include "platform/widgets/WidgetFamily.h"
#include "shared/Geometry.h"
#include "shared/Json.h"

#include <QString>
#include <QUuid>

namespace platform::widgets {

// One widget on the desktop as the store keeps it. `position` is the window's origin from the
// screen frame's origin, in y-up points; `family` stays as written even when the plug-in no longer
// offers it, so a later plug-in finds it again.
struct PlacedWidget {
    QUuid id;
    QString kind;
    QString family;
    QString screen;
    vesk::Point position;
    Configuration configuration;

    bool operator==(const PlacedWidget&) const = default;

    void toJson(vesk::json::Object& obj) const;
    static PlacedWidget fromJson(const vesk::json::Object& obj);
};

} // namespace platform::widgets
