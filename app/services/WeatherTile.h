#pragma once

#include "app/services/ServiceReadingTile.h"

namespace vesk {

// The weather module's tile. The weather service has no city or forecast yet, so it shows the module's reading; it asks the service to refresh each time it appears.
class WeatherTile final : public ServiceReadingTile {
    Q_OBJECT

public:
    explicit WeatherTile(VeskModel& model, QWidget* parent = nullptr);
};

} // namespace vesk
