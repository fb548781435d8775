#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::bluetooth {

// One remote device as the Bluetooth service describes it.
struct Device {
    QString id;                         // the service's own handle for the device
    QString address;                    // "AA:BB:CC:DD:EE:FF"; empty when unknown
    std::optional<QString> name;        // as the device calls itself
    std::optional<quint32> deviceClass; // the class of device; absent for many Low Energy devices
    QString icon;                       // the freedesktop icon name the service derives ("audio-headset")
    bool connected = false;
    std::optional<int> battery; // percent, as the device reports one level

    // The major class (bits 8–12 of the class of device); none without a class.
    std::optional<int> majorClass() const;
    bool operator==(const Device&) const = default;
};

// The machine's Bluetooth devices. Connections are told as they happen; devices already connected
// when the list is (re)read are in `devices()` without being told. Main thread only.
class Bluetooth : public QObject {
    Q_OBJECT

public:
    explicit Bluetooth(QObject* parent = nullptr) : QObject(parent) {}
    ~Bluetooth() override = default;

    // Every device the service knows, as last read.
    virtual std::vector<Device> devices() const = 0;
    virtual std::optional<Device> device(const QString& id) const = 0;

signals:
    void connected(const platform::bluetooth::Device& device);
    // Also when a connected device goes away, with its last state.
    void disconnected(const platform::bluetooth::Device& device);
    // Any other change of a device (a battery level appearing, a name).
    void deviceChanged(const platform::bluetooth::Device& device);
    // The list was read again from the service, which came (back).
    void listed();
};

// Devices for tests: the test adds, changes, connects and removes them.
class SimulatedBluetooth final : public Bluetooth {
    Q_OBJECT

public:
    explicit SimulatedBluetooth(QObject* parent = nullptr) : Bluetooth(parent) {}

    std::vector<Device> devices() const override { return m_devices; }
    std::optional<Device> device(const QString& id) const override;

    // Adds or replaces the device and tells what changed, as the service would.
    void put(const Device& device);
    void remove(const QString& id);

private:
    std::vector<Device> m_devices;
};

// The backend the services select: simulated when TALLOWMERE_SIMULATE names "bluetooth", else BlueZ on
// the system bus (no devices while bluetoothd is away).
std::unique_ptr<Bluetooth> makeBluetooth(const platform::Services& services);

} // namespace platform::bluetooth
