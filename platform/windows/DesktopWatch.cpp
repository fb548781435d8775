/*
 * Turns successive readings of the desktop into signals by comparing each with the one before. The
 * constructor takes the first reading silently, so windows already open are not announced;
 * `reread` then stores a new one and reports the differences. Launches and ends are told by
 * process id, so a window without one counts as neither.
 */
#include "platform/windows/DesktopWatch.h"

#include "platform/services/Services.h"
#include "platform/windows/linux/X11DesktopWatch.h"

#include <algorithm>
#include <set>
#include <utility>

namespace platform::windows {

namespace {

std::set<std::int64_t> programs(const DesktopState& state)
{
    std::set<std::int64_t> pids;
    for (const ClientWindow& w : state.stacking)
        if (w.pid)
            pids.insert(*w.pid);
    return pids;
}

std::optional<std::int64_t> activeProgram(const DesktopState& state)
{
    const ClientWindow* active = state.active();
    // No active window and an active one without a pid both give none, so a switch between those
    // is no activation.
    return active ? active->pid : std::nullopt;
}

bool samePresentation(const DesktopState& a, const DesktopState& b)
{
    // Windows are compared by position, so a restacking counts as a change; a new frame or title
    // does not.
    if (a.activeWindow != b.activeWindow || a.stacking.size() != b.stacking.size())
        return false;
    for (std::size_t i = 0; i < a.stacking.size(); ++i)
        if (a.stacking[i].id != b.stacking[i].id || a.stacking[i].states != b.stacking[i].states)
            return false;
    return true;
}

} // namespace

DesktopWatch::DesktopWatch(ClientWindows& windows, QObject* parent)
    : QObject(parent), m_windows(windows), m_state(windows.desktop())
{}

DesktopWatch::~DesktopWatch() = default;

void DesktopWatch::reread()
{
    DesktopState next = m_windows.desktop();
    // Stored before any signal goes out, so a slot that reads `state()` finds the new desktop.
    const DesktopState previous = std::exchange(m_state, std::move(next));
    const auto before = programs(previous);
    const auto after = programs(m_state);
    // With pids {10, 20} before and {20, 30} after, 30 was launched and 10 terminated; a second
    // window of 20 is neither.
    const bool launched = std::any_of(after.begin(), after.end(), [&](auto pid) { return !before.contains(pid); });
    const bool terminated = std::any_of(before.begin(), before.end(), [&](auto pid) { return !after.contains(pid); });
    if (launched)
        emit applicationLaunched();
    if (terminated)
        emit applicationTerminated();
    if (activeProgram(previous) != activeProgram(m_state))
        emit applicationActivated();
    if (previous.currentDesktop != m_state.currentDesktop)
        emit desktopChanged();
    if (!samePresentation(previous, m_state))
        emit presentationChanged();
}

std::unique_ptr<DesktopWatch> makeDesktopWatch(const Services& services, ClientWindows& windows)
{
    if (services.simulates(platform::Area::windows))
        return std::make_unique<SimulatedDesktopWatch>(windows);
    return std::make_unique<X11DesktopWatch>(windows);
}

} // namespace platform::windows
