#pragma once

// python3-dbusmock's bluez5 template on a private system bus, driven the way bluetoothd would
// behave: devices added with a class and icon, connected and disconnected, and a battery interface
// that appears on a device (the template has none of its own).
#include "tests/support/TestServers.h"

#include <QString>
#include <QStringList>

namespace vesk::test {

class BluezMock {
public:
    // Starts the bus and exports it to this process; the template only with `start()`.
    BluezMock();
    bool startBus();
    // Starts bluetoothd's stand-in with one adapter, hci0.
    bool start();
    QString error() const { return m_error; }

    bool addDevice(const QString& address, const QString& name, quint32 deviceClass, const QString& icon);
    bool addBattery(const QString& address, int percent);
    // Paired as a phone is: with the Object Push, hands-free and audio services among its UUIDs.
    bool pair(const QString& address, quint32 deviceClass);
    bool setPowered(bool on);
    bool connect(const QString& address);
    bool disconnect(const QString& address);

private:
    bool run(const QStringList& command);

    PrivateBus m_bus{PrivateBus::Kind::system};
    QString m_error;
};

} // namespace vesk::test
