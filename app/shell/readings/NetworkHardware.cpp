/*
 * Reduces raw network state to the Wi-Fi reading and byte counters, leaving out figures that can't
 * be real measurements.
 */
#include "app/shell/readings/NetworkHardware.h"

#include <cmath>

namespace vesk::NetworkHardware {

std::optional<WiFiReading> wifi(const platform::network::Network& network, const std::optional<QString>& name)
{
    std::optional<platform::network::WiFiInterfaceState> radio;
    // A name that yields no radio falls back to the default interface, just as a missing name
    // does.
    if (name)
        radio = network.wifiInterface(*name);
    if (!radio)
        radio = network.defaultWifiInterface();
    if (!radio)
        return std::nullopt;
    WiFiReading reading;
    // Signal and noise count only below zero: -55 is kept, while 0 leaves the field absent.
    if (radio->rssi < 0)
        reading.rssi = radio->rssi;
    if (radio->noise < 0)
        reading.noise = radio->noise;
    if (radio->transmitRate > 0 && std::isfinite(radio->transmitRate))
        reading.linkRate = radio->transmitRate;
    reading.channel = radio->channel;
    return reading;
}

std::optional<TrafficCounter> counters(const platform::network::Network& network, const QString& name)
{
    const unsigned index = network.interfaceIndex(name);
    // An index outside this range, or missing statistics, leads to the interface list below, where
    // entries without counters are passed over.
    if (index >= 1 && index <= 65535)
        if (const auto statistics = network.interfaceStatistics(name))
            return TrafficCounter{statistics->received, statistics->sent};
    const auto list = network.interfaceList();
    if (!list)
        return std::nullopt;
    for (const auto& entry : *list)
        if (entry.name == name && entry.counters32)
            return TrafficCounter{entry.counters32->received, entry.counters32->sent};
    return std::nullopt;
}

} // namespace vesk::NetworkHardware
