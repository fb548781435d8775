#pragma once

#include "app/services/ServiceReadingTile.h"

namespace vesk {

// The reminders module's tile. The reminders service is not connected yet, so it shows the module's reading; it asks the service to refresh each time it appears.
class RemindersTile final : public ServiceReadingTile {
    Q_OBJECT

public:
    explicit RemindersTile(VeskModel& model, QWidget* parent = nullptr);
};

} // namespace vesk
