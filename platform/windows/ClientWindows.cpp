/*
 * Linear lookups over one reading of the desktop; type and state names match only whole and in the
 * same case.
 */
#include "platform/windows/ClientWindows.h"

#include <algorithm>

namespace platform::windows {

bool ClientWindow::hasState(const char* state) const
{
    return std::find(states.begin(), states.end(), QByteArray(state)) != states.end();
}

bool ClientWindow::hasType(const char* type) const
{
    return std::find(types.begin(), types.end(), QByteArray(type)) != types.end();
}

const ClientWindow* DesktopState::window(std::uint32_t id) const
{
    const auto it = std::find_if(stacking.begin(), stacking.end(), [id](const ClientWindow& w) { return w.id == id; });
    // Points into `stacking`, so the result holds only until that vector changes or the state
    // goes.
    return it == stacking.end() ? nullptr : &*it;
}

const ClientWindow* DesktopState::active() const
{
    return activeWindow ? window(*activeWindow) : nullptr;
}

} // namespace platform::windows
