/*
 * Covers what needs no bus: decoding a device's major class, an in-memory device list for tests,
 * and the choice between that list and the BlueZ backend. The simulated list stores a change first
 * and emits afterwards, so a slot that reads it back sees the new state.
 */
#include "platform/bluetooth/Bluetooth.h"

#include "platform/bluetooth/linux/BluezBluetooth.h"
#include "platform/services/Services.h"

#include <algorithm>

namespace platform::bluetooth {

std::optional<int> Device::majorClass() const
{
    if (!deviceClass)
        return std::nullopt;
    // For example, 0x240404 shifted right by 8 is 0x2404, and the mask 0x1F leaves 4.
    return int((*deviceClass >> 8) & 0x1F);
}

std::optional<Device> SimulatedBluetooth::device(const QString& id) const
{
    const auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const Device& d) { return d.id == id; });
    if (it == m_devices.end())
        return std::nullopt;
    return *it;
}

void SimulatedBluetooth::put(const Device& device)
{
    const auto it =
        std::find_if(m_devices.begin(), m_devices.end(), [&](const Device& d) { return d.id == device.id; });
    // Read before the store below overwrites the old state.
    const bool wasConnected = it != m_devices.end() && it->connected;
    const bool changed = it == m_devices.end() || *it != device;
    if (it == m_devices.end())
        m_devices.push_back(device);
    else
        *it = device;
    // At most one signal goes out: a connection change outranks the rest, and a new unconnected
    // device counts as changed.
    if (device.connected && !wasConnected)
        emit connected(device);
    else if (!device.connected && wasConnected)
        emit disconnected(device);
    else if (changed)
        emit deviceChanged(device);
}

void SimulatedBluetooth::remove(const QString& id)
{
    const auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const Device& d) { return d.id == id; });
    if (it == m_devices.end())
        return;
    // Copied because the erase invalidates the iterator while the signal still needs the last
    // state.
    const Device gone = *it;
    m_devices.erase(it);
    if (gone.connected)
        emit disconnected(gone);
}

std::unique_ptr<Bluetooth> makeBluetooth(const platform::Services& services)
{
    if (services.simulates(platform::Area::bluetooth))
        return std::make_unique<SimulatedBluetooth>();
    return std::make_unique<BluezBluetooth>();
}

} // namespace platform::bluetooth
