/*
 * Picks the pointer backend: the hand-moved one when the services simulate the screens area, else
 * the Linux one working with `screens`.
 */
#include "platform/screens/Pointer.h"

#include "platform/screens/linux/LinuxPointer.h"
#include "platform/services/Services.h"

namespace platform::screens {

Pointer::~Pointer() = default;

std::unique_ptr<Pointer> makePointer(const Services& services, const Screens& screens)
{
    if (services.simulates(platform::Area::screens))
        return std::make_unique<SimulatedPointer>();
    return std::make_unique<LinuxPointer>(screens);
}

} // namespace platform::screens
