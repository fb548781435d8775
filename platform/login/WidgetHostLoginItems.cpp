/*
 * Chooses the widget host's login item backend by the same test as the main program's, but gives
 * XdgAutostart the widget host's place instead.
 */
#include "platform/login/WidgetHostLoginItems.h"

#include "platform/login/SimulatedLoginItems.h"
#include "platform/login/linux/XdgAutostart.h"
#include "platform/services/Services.h"

namespace platform::login {

std::unique_ptr<LoginItems> makeWidgetHostLoginItems(const platform::Services& services)
{
    if (services.simulates(Area::login))
        return std::make_unique<SimulatedLoginItems>();
    return std::make_unique<XdgAutostart>(XdgAutostart::widgetHost());
}

} // namespace platform::login
