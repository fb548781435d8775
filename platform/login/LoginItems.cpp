/*
 * Chooses the main program's login item backend: the simulated one when the services simulate the
 * login area, else an XdgAutostart at its standard place.
 */
#include "platform/login/LoginItems.h"

#include "platform/login/SimulatedLoginItems.h"
#include "platform/login/linux/XdgAutostart.h"
#include "platform/services/Services.h"

namespace platform::login {

std::unique_ptr<LoginItems> makeLoginItems(const platform::Services& services)
{
    if (services.simulates(Area::login))
        return std::make_unique<SimulatedLoginItems>();
    return std::make_unique<XdgAutostart>(XdgAutostart::standard());
}

} // namespace platform::login
