/*
 * Turns a network path into the texts and flags of a Route. The path status gives the status text
 * and the online flag; the interface name and the Wi-Fi flag are filled in just for an online
 * path, while the transport text is built whatever the status.
 */
#include "app/shell/readings/Route.h"

#include "shared/Measures.h"

#include <QStringList>

#include <array>
#include <utility>

namespace vesk {

using platform::network::InterfaceType;
using platform::network::PathStatus;

Route Route::fromPath(const platform::network::NetworkPath& path)
{
    Route route;
    switch (path.status) {
    case PathStatus::satisfied:
        route.status = QStringLiteral("Connected");
        break;
    case PathStatus::unsatisfied:
        route.status = QStringLiteral("Offline");
        break;
    case PathStatus::requiresConnection:
        route.status = QStringLiteral("On demand");
        break;
    default:
        route.status = QStringLiteral("Unknown");
        break;
    }
    route.online = path.status == PathStatus::satisfied;

    if (route.online) {
        std::vector<QString> names;
        // An interface is a candidate when the path uses its type, so two available interfaces of
        // one used type both add their names.
        for (const auto& available : path.availableInterfaces)
            if (path.usesInterfaceType(available.type))
                names.push_back(available.name);
        route.interface = Measures::uniqueInterface(names);
        route.wifi = path.usesInterfaceType(InterfaceType::wifi);
    }

    // The order here is the order in the transport text: a path over cellular and Wi-Fi reads
    // "Wi-Fi + Cellular".
    static const std::array kinds = {
        std::pair{InterfaceType::wifi, "Wi-Fi"},
        std::pair{InterfaceType::wiredEthernet, "Ethernet"},
        std::pair{InterfaceType::cellular, "Cellular"},
        std::pair{InterfaceType::other, "Other"},
    };
    QStringList used;
    for (const auto& [type, text] : kinds)
        if (path.usesInterfaceType(type))
            used << QString::fromLatin1(text);
    route.transport = used.isEmpty() ? QStringLiteral("No active interface") : used.join(QStringLiteral(" + "));
    return route;
}

} // namespace vesk
