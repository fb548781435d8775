#pragma once

#include "app/shell/readings/WiFiReading.h"
#include "platform/network/Network.h"
#include "shared/TrafficCounter.h"

#include <QString>

#include <optional>

// The Wi-Fi and interface probes of the network instrument. Stateless; any thread.
namespace vesk::NetworkHardware {

// The radio of the named Wi-Fi interface, else of the default one; absent without any.
std::optional<WiFiReading> wifi(const platform::network::Network& network, const std::optional<QString>& name);

// The interface's byte counters: 64-bit ones when the system gives them, else the 32-bit counters
// of the interface list; absent when neither knows the name.
std::optional<TrafficCounter> counters(const platform::network::Network& network, const QString& name);

} // namespace vesk::NetworkHardware
