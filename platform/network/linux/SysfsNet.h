#pragma once

#include "platform/network/Network.h"
#include "platform/network/linux/RouteTable.h"

namespace platform::network {

// The kernel's network class under <root>/sys/class/net and <root>/proc/net: interface kinds,
// indexes, byte counters and the wireless table. Missing or malformed files read as absent.
class SysfsNet {
public:
    explicit SysfsNet(QString root);

    InterfaceType classify(const LinkInfo& link) const;
    bool isWireless(const QString& name) const;
    unsigned index(const QString& name) const;
    std::optional<LinkCounters> statistics(const QString& name) const;
    // The Wi-Fi interfaces by index.
    std::vector<QString> wirelessInterfaces() const;

    struct WirelessLine {
        int level = 0;
        int noise = 0;
    };
    // Signal and noise of an interface from /proc/net/wireless; 0 where the driver gives none.
    std::optional<WirelessLine> wirelessLine(const QString& name) const;
    static std::optional<WirelessLine> parseWirelessLine(const QByteArray& table, const QString& name);

private:
    QString folder(const QString& name) const;
    QString m_root;
};

} // namespace platform::network
