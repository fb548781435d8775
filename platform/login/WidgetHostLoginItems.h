#pragma once

#include "platform/login/LoginItems.h"

namespace platform::login {

// The widget host's own login item, kept while widgets are on the desktop: simulated when
// TALLOWMERE_SIMULATE names "login", else its own entry in the desktop's autostart folder.
std::unique_ptr<LoginItems> makeWidgetHostLoginItems(const platform::Services& services);

} // namespace platform::login
