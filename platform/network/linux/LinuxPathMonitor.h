#pragma once

#include "platform/network/Network.h"
#include "platform/network/linux/NetlinkSocket.h"
#include "platform/network/linux/RouteTable.h"
#include "platform/network/linux/SysfsNet.h"

#include <QSocketNotifier>

namespace platform::network {

// Follows the kernel's link and route changes on the main loop. Each change starts a fresh dump of
// links and routes; the path is reported when it first completes and whenever it differs.
class LinuxPathMonitor final : public PathMonitor {
public:
    explicit LinuxPathMonitor(QString root);
    ~LinuxPathMonitor() override;

    void start(std::function<void(const NetworkPath&)> update) override;
    void cancel() override;

private:
    enum class Stage { idle, links, routes };

    void beginDump();
    void onQueryReadable();
    void onEventReadable();

    SysfsNet m_sysfs;
    std::function<void(const NetworkPath&)> m_update;
    std::optional<NetlinkSocket> m_events;
    std::optional<NetlinkSocket> m_query;
    std::unique_ptr<QSocketNotifier> m_eventNotifier;
    std::unique_ptr<QSocketNotifier> m_queryNotifier;
    RouteTable m_pending;
    Stage m_stage = Stage::idle;
    bool m_dirty = false;
    std::optional<NetworkPath> m_last;
};

} // namespace platform::network
