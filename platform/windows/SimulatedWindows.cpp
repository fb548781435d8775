#include "platform/windows/SimulatedWindows.h"

#include <QWidget>

namespace platform::windows {

SimulatedWindows::SimulatedWindows(QObject* parent) : Windows(parent) {}

std::vector<WindowTraits> SimulatedWindows::applied(const QWidget& window) const
{
    std::vector<WindowTraits> result;
    for (const auto& [w, traits] : m_log) {
        if (w.data() == &window)
            result.push_back(traits);
    }
    return result;
}

void SimulatedWindows::setSeen(QWidget& window, std::optional<bool> seen)
{
    if (seen) {
        if (m_seen.count(&window) == 0)
            connect(&window, &QObject::destroyed, this, [this, key = &window] { m_seen.erase(key); });
        m_seen[&window] = *seen;
    } else {
        m_seen.erase(&window);
    }
    emit visibilityChanged(&window);
}

bool SimulatedWindows::isSeen(const QWidget& window) const
{
    const auto it = m_seen.find(&window);
    return it != m_seen.end() ? it->second : Windows::isSeen(window);
}

void SimulatedWindows::apply(QWidget& window, const WindowTraits& traits, const WindowTraits&)
{
    m_log.emplace_back(&window, traits);
}

} // namespace platform::windows
