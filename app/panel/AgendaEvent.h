#pragma once

#include "platform/calendar/EventStore.h"
#include "shared/Date.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// How far the program may read the user's calendar.
enum class AgendaAccess {
    needsConsent, // not asked yet
    denied,       // refused or restricted, or only write access
    ready,        // full access to events
    unavailable,  // a state the program does not know, or the request failed
};

// The access a store's authorization status gives, for events and reminders alike.
AgendaAccess agendaAccess(platform::calendar::AuthorizationStatus status);

// One event of a day's agenda.
struct AgendaEvent {
    QString id; // position in the day's sorted list, "-", the store's identifier
    QString title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<QString> meetingURL; // join link of a known meeting service
    bool participates = true;          // false when cancelled or declined by the user

    bool operator==(const AgendaEvent&) const = default;

    // The event to show at `moment`: a current one (with a meeting link first), else the next one.
    static std::optional<AgendaEvent> onDesk(const std::vector<AgendaEvent>& events, Date moment);
    // `url` itself when it is a join link of a known meeting service.
    static std::optional<QString> meetingLink(const QString& url);
};

} // namespace vesk
