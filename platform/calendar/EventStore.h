#pragma once

#include "shared/Date.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {
class Services;
}

namespace platform::calendar {

// What the store lets the program do with the user's events.
enum class AuthorizationStatus { notDetermined, restricted, denied, fullAccess, writeOnly, unknown };

enum class EventStatus { none, confirmed, tentative, cancelled };

enum class ParticipantStatus { unknown, pending, accepted, declined, tentative, delegated, completed, inProcess };

struct Participant {
    bool isCurrentUser = false;
    ParticipantStatus status = ParticipantStatus::unknown;

    bool operator==(const Participant&) const = default;
};

// One occurrence of an event as the store gives it; recurring events come once per occurrence.
struct StoreEvent {
    std::optional<QString> eventIdentifier;
    std::optional<QString> title;
    vesk::Date startDate;
    vesk::Date endDate;
    bool isAllDay = false;
    EventStatus status = EventStatus::none;
    std::optional<std::vector<Participant>> attendees; // absent when the event has no attendee list
    std::optional<QString> url;
    std::optional<QString> location;
    std::optional<QString> notes;

    bool operator==(const StoreEvent&) const = default;
};

// A failed access request or query, with the store's own text.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's calendar events in every calendar. Blocking: call it off the main thread, one call at
// a time (the calendar link's serial executor does both).
class EventStore {
public:
    virtual ~EventStore() = default;

    virtual AuthorizationStatus authorizationStatus() = 0;
    // Asks for full access to events; whether it was granted. Throws StoreError when it cannot ask.
    virtual bool requestFullAccess() = 0;
    // Occurrences that overlap [start, end), in the store's order. Throws StoreError when the store
    // cannot answer.
    virtual std::vector<StoreEvent> events(vesk::Date start, vesk::Date end) = 0;
};

// The simulated store when TALLOWMERE_SIMULATE names "calendar", else the desktop's calendar store.
std::unique_ptr<EventStore> makeEventStore(const Services& services);

} // namespace platform::calendar
