/*
 * Mirrors bluetoothd's device objects in a map keyed by object path and turns its D-Bus signals
 * into those of the Bluetooth interface. A full listing fills the map when the service is there at
 * construction or appears later, and three signal handlers then keep it current, with property
 * changes going through apply(). A listing's reply is merged with the paths that signals touched
 * while it was pending. When the service goes, the map is emptied and devices that were connected
 * are told as disconnected.
 */
#include "platform/bluetooth/linux/BluezBluetooth.h"

#include "platform/bluetooth/BluetoothLog.h"
#include "platform/bluetooth/linux/BluezArguments.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace platform::bluetooth {

namespace {

const QString service = QStringLiteral("org.bluez");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
const QString batteryInterface = QStringLiteral("org.bluez.Battery1");
const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

// Takes what the properties of a device or battery interface say.
void update(Device& d, const QString& interface, const QVariantMap& properties)
{
    // A key that is missing leaves the old value alone, because PropertiesChanged carries only
    // some of the properties. The optional fields therefore stay empty until the service first
    // names them.
    if (interface == deviceInterface) {
        if (properties.contains(QStringLiteral("Address")))
            d.address = properties.value(QStringLiteral("Address")).toString();
        if (properties.contains(QStringLiteral("Name")))
            d.name = properties.value(QStringLiteral("Name")).toString();
        if (properties.contains(QStringLiteral("Class")))
            d.deviceClass = properties.value(QStringLiteral("Class")).toUInt();
        if (properties.contains(QStringLiteral("Icon")))
            d.icon = properties.value(QStringLiteral("Icon")).toString();
        if (properties.contains(QStringLiteral("Connected")))
            d.connected = properties.value(QStringLiteral("Connected")).toBool();
    } else if (interface == batteryInterface) {
        if (properties.contains(QStringLiteral("Percentage")))
            d.battery = properties.value(QStringLiteral("Percentage")).toInt();
    }
}

} // namespace

BluezBluetooth::BluezBluetooth(QObject* parent) : Bluetooth(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCInfo(lcBluetooth) << "no system bus; no Bluetooth devices";
        return;
    }
    // The signals are subscribed to before the first listing is requested, so that a change
    // between the two isn't missed.
    bus.connect(service, QStringLiteral("/"), objectManager, QStringLiteral("InterfacesAdded"), this,
        SLOT(onInterfacesAdded(QDBusMessage)));
    bus.connect(service, QStringLiteral("/"), objectManager, QStringLiteral("InterfacesRemoved"), this,
        SLOT(onInterfacesRemoved(QDBusMessage)));
    // An empty path matches every object bluetoothd publishes.
    bus.connect(service, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this, SLOT(onPropertiesChanged(QDBusMessage)));
    // Handles a restart of bluetoothd: its loss empties the map and its return starts a new
    // listing.
    m_watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &BluezBluetooth::list);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &BluezBluetooth::lose);
    // The watcher reports only later changes of owner, so a service that already runs needs its
    // listing started here.
    if (bus.interface() && bus.interface()->isServiceRegistered(service).value())
        list();
}

BluezBluetooth::~BluezBluetooth() = default;

std::vector<Device> BluezBluetooth::devices() const
{
    std::vector<Device> out;
    for (const auto& [path, device] : m_devices)
        out.push_back(device);
    return out;
}

std::optional<Device> BluezBluetooth::device(const QString& id) const
{
    const auto it = m_devices.find(id);
    if (it == m_devices.end())
        return std::nullopt;
    return it->second;
}

void BluezBluetooth::list()
{
    // A newer listing replaces a pending one: deleting the watcher drops the earlier reply, and
    // the touched paths gathered for that request go with it.
    delete m_listing;
    m_touched.clear();
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/"), objectManager, QStringLiteral("GetManagedObjects"));
    m_listing = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(m_listing, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* watcher) {
        watcher->deleteLater();
        if (watcher != m_listing)
            return;
        m_listing = nullptr;
        const QDBusMessage reply = watcher->reply();
        // On failure the map keeps what it had and listed() isn't emitted.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCInfo(lcBluetooth) << "bluetoothd did not list its devices:" << reply.errorMessage();
            return;
        }
        std::map<QString, Device> fresh;
        const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
        argument.beginMap();
        while (!argument.atEnd()) {
            QDBusObjectPath path;
            argument.beginMapEntry();
            argument >> path;
            // Continues at the same cursor and consumes exactly the map that follows the path.
            const Interfaces interfaces = readInterfaces(argument);
            argument.endMapEntry();
            // The entry is closed by now, so skipping an object that isn't a device, such as an
            // adapter, leaves the cursor at the next one.
            const auto device = interfaces.find(deviceInterface);
            if (device == interfaces.end())
                continue;
            // Read silently: what is connected already was connected before we looked.
            Device d;
            d.id = path.path();
            update(d, deviceInterface, device->second);
            if (const auto battery = interfaces.find(batteryInterface); battery != interfaces.end())
                update(d, batteryInterface, battery->second);
            fresh.emplace(d.id, d);
        }
        argument.endMap();
        // Signals may overtake the reply: what they told since the request is newer than the list.
        for (const QString& path : m_touched) {
            fresh.erase(path);
            if (const auto live = m_devices.find(path); live != m_devices.end())
                fresh.emplace(path, live->second);
        }
        m_touched.clear();
        // Replaces the map in one step, before listed(), so that a slot reading devices() gets the
        // complete list.
        m_devices = std::move(fresh);
        emit listed();
    });
}

void BluezBluetooth::touch(const QString& path)
{
    // The set is read only when a listing's reply arrives, so without a pending one there is
    // nothing to note.
    if (m_listing)
        m_touched.insert(path);
}

void BluezBluetooth::lose()
{
    // Drops the pending reply of a service that has left, which could otherwise fill the map
    // again.
    delete m_listing;
    m_listing = nullptr;
    // The map is emptied before the first signal, so a slot that calls devices() finds none. The
    // clear() is needed because a moved-from map has no guaranteed content.
    auto gone = std::move(m_devices);
    m_devices.clear();
    for (const auto& [path, device] : gone)
        if (device.connected)
            emit disconnected(device);
}

void BluezBluetooth::apply(const QString& path, const QString& interface, const QVariantMap& properties, bool tell)
{
    touch(path);
    const auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    Device& d = it->second;
    const Device before = d;
    update(d, interface, properties);
    // Values that repeat the known state, such as a Percentage of 80 over 80, emit nothing.
    if (!tell || d == before)
        return;
    // The signals carry a copy, since a slot that ends up changing the map could leave the
    // reference dangling.
    const Device now = d;
    if (now.connected && !before.connected)
        emit connected(now);
    else if (!now.connected && before.connected)
        emit disconnected(now);
    else
        emit deviceChanged(now);
}

void BluezBluetooth::onInterfacesAdded(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString path = arguments.at(0).value<QDBusObjectPath>().path();
    const Interfaces interfaces = readInterfaces(arguments.at(1).value<QDBusArgument>());
    touch(path);
    if (const auto device = interfaces.find(deviceInterface); device != interfaces.end()) {
        if (m_devices.contains(path))
            return;
        Device d;
        d.id = path;
        // A blank entry goes in first because apply() ignores unknown paths. Compared with that
        // blank, an unconnected device that brings an address is told through deviceChanged().
        m_devices.emplace(path, d);
        // A device that arrives connected has just connected.
        apply(path, deviceInterface, device->second, true);
    }
    // Follows the device branch so that apply() finds the entry just stored. A battery interface
    // that arrives alone updates a device already known.
    if (const auto battery = interfaces.find(batteryInterface); battery != interfaces.end())
        apply(path, batteryInterface, battery->second, true);
}

void BluezBluetooth::onInterfacesRemoved(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString path = arguments.at(0).value<QDBusObjectPath>().path();
    const QStringList interfaces = arguments.at(1).toStringList();
    touch(path);
    const auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    // Losing the device interface ends the entry, whatever else the message names, and only a
    // connected device is told.
    if (interfaces.contains(deviceInterface)) {
        const Device gone = it->second;
        m_devices.erase(it);
        if (gone.connected)
            emit disconnected(gone);
        return;
    }
    // Losing just the battery interface clears the level and keeps the device. If no level was
    // known, nothing changed and nothing is told.
    if (interfaces.contains(batteryInterface) && it->second.battery) {
        it->second.battery.reset();
        emit deviceChanged(it->second);
    }
}

void BluezBluetooth::onPropertiesChanged(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    // The sending object's path serves as the device id, and the first argument names the
    // interface. Changes of other objects or interfaces end in apply() without a signal, because
    // the path is unknown or update() takes nothing from them.
    apply(message.path(), arguments.at(0).toString(), readProperties(arguments.at(1)), true);
}

} // namespace platform::bluetooth
