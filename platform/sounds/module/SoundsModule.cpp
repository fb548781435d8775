/*
 * Exports the factory under an unmangled name for lookup by symbol; the caller owns the result.
 */
#include "platform/sounds/module/SoundsModule.h"

#include "platform/sounds/linux/CanberraSounds.h"

extern "C" __attribute__((visibility("default"))) platform::sounds::Sounds* tallowmere_sounds(
    const QString& application)
{
    return new platform::sounds::CanberraSounds(application);
}
