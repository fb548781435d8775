/*
 * Binds the shared reading tile to the weather module.
 */
#include "app/services/WeatherTile.h"

#include "app/services/WeatherService.h"
#include "app/shell/VeskModel.h"

namespace vesk {

// The callback keeps a plain pointer to the model's service, so that service must outlive the
// tile's last show.
WeatherTile::WeatherTile(VeskModel& model, QWidget* parent)
    : ServiceReadingTile(
        model, Module::weather, [weather = &model.weather()] { weather->refreshIfNeeded(); }, parent)
{}

} // namespace vesk
