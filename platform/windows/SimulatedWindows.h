#pragma once

#include "platform/windows/Windows.h"

#include <vector>

namespace platform::windows {

// Records what was applied to each window, in order, and touches no window system.
class SimulatedWindows final : public Windows {
    Q_OBJECT

public:
    explicit SimulatedWindows(QObject* parent = nullptr);

    // Every set of traits applied to the window, oldest first; empty for a window never changed.
    std::vector<WindowTraits> applied(const QWidget& window) const;
    // Starts or stops the pretended compositor; one runs from the start.
    void setCompositing(bool on) { Windows::setCompositing(on); }

protected:
    void apply(QWidget& window, const WindowTraits& traits, const WindowTraits& previous) override;

private:
    std::vector<std::pair<QPointer<QWidget>, WindowTraits>> m_log;
};

} // namespace platform::windows
