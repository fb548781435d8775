#pragma once

#include "platform/calendar/EventStore.h"

#include <QByteArray>

#include <memory>

namespace platform::calendar {

// The desktop's calendar store, Evolution Data Server: every enabled calendar source, local, CalDAV
// and online accounts alike. The desktop asks no permission, so access is full whenever the source
// registry answers on the session bus and unknown while it does not. Connections are made on first
// use and made again after the store went away. Calls may come from changing threads, one at a time:
// the store's objects live on a main context of their own, which each call takes over.
class EdsEventStore final : public EventStore {
public:
    // `zoneId` is the IANA time zone that floating times and all-day dates are read in.
    explicit EdsEventStore(QByteArray zoneId = {});
    ~EdsEventStore() override;

    AuthorizationStatus authorizationStatus() override;
    bool requestFullAccess() override;
    std::vector<StoreEvent> events(vesk::Date start, vesk::Date end) override;

private:
    struct Connection;
    class OnThisThread;
    bool connect();

    QByteArray m_zoneId;
    void* m_context; // the GLib main context the store's objects signal on, owned
    std::unique_ptr<Connection> m_connection;
};

} // namespace platform::calendar
