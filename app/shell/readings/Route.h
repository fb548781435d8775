#pragma once

#include "platform/network/Network.h"

#include <QString>

#include <optional>

namespace vesk {

// The current network route as the network instrument shows it.
struct Route {
    QString status;                   // "Connected", "Offline", "On demand" or "Unknown"
    bool online = false;              // the path is satisfied
    QString transport;                // the kinds of interface used, joined with " + "
    std::optional<QString> interface; // the one interface name the path uses, when there is one
    bool wifi = false;                // satisfied and over Wi-Fi

    static Route fromPath(const platform::network::NetworkPath& path);

    bool operator==(const Route&) const = default;
};

} // namespace vesk
