/*
 * Picks the sound backend: a recording one when the services simulate the sounds area, otherwise
 * one that goes through the module.
 */
#include "platform/sounds/Sounds.h"

#include "platform/services/Services.h"
#include "platform/sounds/ModuleSounds.h"

namespace platform::sounds {

std::unique_ptr<Sounds> makeSounds(const Services& services, const QString& application)
{
    if (services.simulates(Area::sounds))
        return std::make_unique<SimulatedSounds>();
    return std::make_unique<ModuleSounds>(application);
}

} // namespace platform::sounds
