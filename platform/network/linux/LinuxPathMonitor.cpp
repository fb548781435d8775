/*
 * Keeps a network path current with two netlink sockets: one carries change notices, the other the
 * dumps that rebuild the table of links and routes. A dump runs links first, then routes, and
 * m_stage tells which of the two a done message ends. Notices that arrive meanwhile set m_dirty,
 * so that another dump follows. The work is driven by socket notifiers, so the thread that calls
 * start needs a running event loop.
 */
#include "platform/network/linux/LinuxPathMonitor.h"

#include "platform/network/NetworkLog.h"

#include <QLoggingCategory>

#include <linux/rtnetlink.h>

namespace platform::network {

namespace {}

LinuxPathMonitor::LinuxPathMonitor(QString root) : m_sysfs(std::move(root)) {}

LinuxPathMonitor::~LinuxPathMonitor()
{
    cancel();
}

void LinuxPathMonitor::start(std::function<void(const NetworkPath&)> update)
{
    cancel();
    m_update = std::move(update);
    // Subscribe before the first dump, so that a change made while it runs still raises a notice.
    m_events = NetlinkSocket::open(NETLINK_ROUTE, RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE, true);
    m_query = NetlinkSocket::open(NETLINK_ROUTE, 0, true);
    if (!m_events || !m_query) {
        qCWarning(lcNetwork) << "rtnetlink is unavailable; no network path";
        m_events.reset();
        m_query.reset();
        return;
    }
    m_eventNotifier = std::make_unique<QSocketNotifier>(m_events->descriptor(), QSocketNotifier::Read);
    QObject::connect(m_eventNotifier.get(), &QSocketNotifier::activated, [this] { onEventReadable(); });
    m_queryNotifier = std::make_unique<QSocketNotifier>(m_query->descriptor(), QSocketNotifier::Read);
    QObject::connect(m_queryNotifier.get(), &QSocketNotifier::activated, [this] { onQueryReadable(); });
    beginDump();
}

void LinuxPathMonitor::cancel()
{
    // A notifier may be the one whose signal is running right now; let the loop delete it.
    for (auto* notifier : {m_eventNotifier.release(), m_queryNotifier.release()}) {
        // Notifiers are disabled before the sockets close, so that none watches a closed
        // descriptor.
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_events.reset();
    m_query.reset();
    m_update = nullptr;
    m_stage = Stage::idle;
    m_dirty = false;
    // Forgetting the last path lets the next start report its first path even if it is the same.
    m_last.reset();
}

void LinuxPathMonitor::beginDump()
{
    m_dirty = false;
    m_pending.clear();
    m_stage = Stage::links;
    if (!m_query->send(routeDumpRequest(RTM_GETLINK, m_query->nextSequence())))
        m_stage = Stage::idle;
}

void LinuxPathMonitor::onQueryReadable()
{
    while (m_query) {
        const auto datagram = m_query->receive();
        if (!datagram)
            return;
        const auto fed = m_pending.feed(*datagram);
        if (fed == RouteTable::Feed::more)
            continue;
        if (fed == RouteTable::Feed::failed) {
            m_stage = Stage::idle;
            return;
        }
        if (m_stage == Stage::links) {
            m_stage = Stage::routes;
            if (!m_query->send(routeDumpRequest(RTM_GETROUTE, m_query->nextSequence())))
                m_stage = Stage::idle;
            continue;
        }
        m_stage = Stage::idle;
        // Compute the path before any new dump, because beginDump clears m_pending.
        const NetworkPath path = m_pending.path([this](const LinkInfo& link) { return m_sysfs.classify(link); });
        if (m_dirty)
            beginDump();
        // The handler is called through a copy, since cancel would otherwise destroy the function
        // while it runs. No member is touched after the call.
        if (!m_last || *m_last != path) {
            m_last = path;
            // The handler may cancel this monitor.
            if (auto update = m_update)
                update(path);
        }
        return;
    }
}

void LinuxPathMonitor::onEventReadable()
{
    // Drain the notices without parsing them: it matters only that something changed. Ten waiting
    // notices cost one dump.
    while (m_events && m_events->receive()) {}
    if (!m_query)
        return;
    if (m_stage == Stage::idle)
        beginDump();
    else
        m_dirty = true;
}

} // namespace platform::network
