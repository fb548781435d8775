/*
 * A refresh returns at once while no place is chosen.
 */
#include "app/services/WeatherService.h"

namespace vesk {

void WeatherService::refreshIfNeeded()
{
    if (!hasPlace())
        return;
}

} // namespace vesk
