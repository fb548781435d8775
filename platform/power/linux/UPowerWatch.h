#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace platform::power {

// UPower's change signals on the system bus: every device property change and every device added
// or removed calls `changed`; `presence` tells when UPower appears on or leaves the bus.
class UPowerWatch final : public QObject {
    Q_OBJECT

public:
    UPowerWatch(std::function<void()> changed, std::function<void(bool)> presence);
    ~UPowerWatch() override;

    bool present() const { return m_present; }

private slots:
    void onPropertiesChanged();
    void onDeviceListChanged();

private:
    void setPresent(bool present);

    std::function<void()> m_changed;
    std::function<void(bool)> m_presence;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_present = false;
};

} // namespace platform::power
