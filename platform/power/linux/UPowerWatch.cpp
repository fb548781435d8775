/*
 * Turns UPower's bus signals into two callbacks, one for changed power data and one for UPower
 * coming or going. The constructor records the initial presence without calling `presence`, so an
 * owner has to ask present() once itself. Without a system bus nothing is subscribed and present()
 * stays false.
 */
#include "platform/power/linux/UPowerWatch.h"

#include "platform/power/PowerLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

namespace platform::power {

namespace {
// Serves as the bus name and also as the interface name of the device signals.
const QString service = QStringLiteral("org.freedesktop.UPower");
} // namespace

UPowerWatch::UPowerWatch(std::function<void()> changed, std::function<void(bool)> presence)
    : m_changed(std::move(changed)), m_presence(std::move(presence))
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCDebug(lcPower) << "no system bus; polling the power supplies";
        return;
    }
    // An empty path matches every device object UPower publishes.
    bus.connect(service, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this, SLOT(onPropertiesChanged()));
    bus.connect(service, QStringLiteral("/org/freedesktop/UPower"), service, QStringLiteral("DeviceAdded"), this,
        SLOT(onDeviceListChanged()));
    bus.connect(service, QStringLiteral("/org/freedesktop/UPower"), service, QStringLiteral("DeviceRemoved"), this,
        SLOT(onDeviceListChanged()));

    m_watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { setPresent(true); });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setPresent(false); });
    // Asked after the watcher is set up, so that an owner change in between is not missed.
    m_present = bus.interface() && bus.interface()->isServiceRegistered(service).value();
}

UPowerWatch::~UPowerWatch() = default;

void UPowerWatch::onPropertiesChanged()
{
    if (m_present)
        m_changed();
}

void UPowerWatch::onDeviceListChanged()
{
    if (m_present)
        m_changed();
}

void UPowerWatch::setPresent(bool present)
{
    if (present == m_present)
        return;
    m_present = present;
    // The flag is already updated when the callbacks run. `presence` goes first so its listener
    // can react before `changed` reports data that may have moved while UPower was away.
    m_presence(present);
    if (present)
        m_changed();
}

} // namespace platform::power
