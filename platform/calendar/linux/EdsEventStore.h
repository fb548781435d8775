#pragma once

#include "platform/calendar/EventStore.h"

#include <QByteArray>

#include <memory>

namespace platform::calendar {

// The desktop's calendar store, Evolution Data Server: every enabled calendar source, local, CalDAV
// and online accounts alike. The desktop asks no permission, so access is full whenever the source
// registry answers on the session bus and unknown while it does not. Connections are made on first
// use, on the calling thread, and made again after the store went away.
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
    bool connect();

    QByteArray m_zoneId;
    std::unique_ptr<Connection> m_connection;
};

} // namespace platform::calendar
