#pragma once

// The desktop's calendar store lives in a module of its own: Evolution Data Server and the dozens of
// libraries it brings load on the first calendar read, off the main thread, never at start-up.
// Both sides are built together from this header; nothing else calls the module.

namespace platform::calendar {

class EventStore;

namespace module {
// Makes the store; `zoneId` is the IANA time zone floating times are read in, or empty for the system's.
using MakeFunction = EventStore* (*)(const char* zoneId);
inline constexpr const char* makeSymbol = "tallowmere_calendar_store";
inline constexpr const char* fileName = "libtallowmere-calendar.so";
} // namespace module

} // namespace platform::calendar

extern "C" platform::calendar::EventStore* tallowmere_calendar_store(const char* zoneId);
