#pragma once

#include "app/tools/notices/BatteryNotice.h"
#include "app/tools/notices/NotchActivity.h"
#include "platform/clock/Clock.h"
#include "platform/power/Power.h"
#include "platform/widgets/WidgetCenter.h"
#include "shared/Date.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vesk {

// Reacts to power-source changes of the main program: battery notices for the notch, and reloads
// of the power and overview widgets when the state changes or the charge moved by 5 points with
// 120 seconds since the last such reload. Main thread only; one per program, made by its root.
class PowerWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr int reloadDelta = 5;
    static constexpr double reloadInterval = 120;

    PowerWatcher(platform::power::Power& power, platform::widgets::WidgetCenter& widgets, platform::clock::Clock& clock,
        QObject* parent = nullptr);

    // Installs the change notification and takes the first reading; a second call does nothing,
    // and a failed installation leaves the watcher unstarted so that a later call tries again.
    void start();
    bool started() const { return m_source != nullptr; }

signals:
    // A battery notice for the notch.
    void noticed(const NotchActivity& notice);

private:
    void changed();

    platform::power::Power& m_power;
    platform::widgets::WidgetCenter& m_widgets;
    platform::clock::Clock& m_clock;
    std::unique_ptr<platform::power::NotificationSource> m_source;
    BatteryNotice::Reading m_noticed;
    std::optional<QString> m_lastState;
    std::optional<int> m_lastPercent;
    std::optional<Date> m_lastReload; // absent: the distant past
};

} // namespace vesk
