#pragma once

#include "platform/calendar/EventStore.h"

#include <QByteArray>

#include <memory>
#include <mutex>

namespace platform::calendar {

// The desktop's calendar store, loaded from its module on the first call. Calls come from the
// executor's threads, one at a time, so the module's libraries load there. Without the module the
// store reads as one that does not answer.
class ModuleEventStore final : public EventStore {
public:
    explicit ModuleEventStore(QByteArray zoneId = {});
    ~ModuleEventStore() override;

    AuthorizationStatus authorizationStatus() override;
    bool requestFullAccess() override;
    std::vector<StoreEvent> events(vesk::Date start, vesk::Date end) override;

private:
    EventStore* store();

    QByteArray m_zoneId;
    std::once_flag m_loaded;
    std::unique_ptr<EventStore> m_store;
};

} // namespace platform::calendar
