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

void SimulatedWindows::apply(QWidget& window, const WindowTraits& traits, const WindowTraits&)
{
    m_log.emplace_back(&window, traits);
}

} // namespace platform::windows
