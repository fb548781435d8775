#pragma once

#include "platform/bluetooth/Bluetooth.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <map>
#include <set>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace platform::bluetooth {

// BlueZ on the system bus: the devices of its object tree, followed through the object manager's
// added and removed interfaces and each device's property changes. The tree is read again whenever
// bluetoothd appears.
class BluezBluetooth final : public Bluetooth {
    Q_OBJECT

public:
    explicit BluezBluetooth(QObject* parent = nullptr);
    ~BluezBluetooth() override;

    std::vector<Device> devices() const override;
    std::optional<Device> device(const QString& id) const override;

private slots:
    void onInterfacesAdded(const QDBusMessage& message);
    void onInterfacesRemoved(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void list();
    void lose();
    // Marks a device a signal told of while a listing is on its way.
    void touch(const QString& path);
    // Applies properties of one interface to the device at `path`, telling what changed.
    void apply(const QString& path, const QString& interface, const QVariantMap& properties, bool tell);

    std::map<QString, Device> m_devices; // by object path
    QDBusServiceWatcher* m_watcher = nullptr;
    QDBusPendingCallWatcher* m_listing = nullptr;
    std::set<QString> m_touched;
};

} // namespace platform::bluetooth
