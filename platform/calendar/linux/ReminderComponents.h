#pragma once

#include "platform/calendar/linux/EdsSupport.h"

#include "platform/calendar/StoreReminder.h"

#include <functional>
#include <optional>

namespace platform::calendar::eds {

// The zone a TZID names, owned elsewhere; null when none is known by that name.
using ZoneLookup = std::function<ICalTimezone*(const char* tzid)>;

// Whether a VTODO is still to do: not marked completed, neither completed nor cancelled by its
// status, and less than fully done.
bool isIncomplete(ICalComponent* todo);

// The reminder a VTODO of the list `listUid` (titled `listTitle`) stands for. Its identifier is a
// compact JSON array of the list's uid, the VTODO's UID and its RECURRENCE-ID when it has one, so
// equal UIDs in two lists stay apart and no UID reads as another; empty when the VTODO has no UID.
StoreReminder reminderFrom(
    ICalComponent* todo, const QString& listUid, const QString& listTitle, const ZoneLookup& zones);

// The parts of an identifier made above, or of one joined by line feeds as earlier versions made
// them; absent when it names no VTODO.
struct ReminderAddress {
    QString listUid;
    QByteArray uid;
    QByteArray recurrenceId; // empty for a task that does not recur
};
std::optional<ReminderAddress> reminderAddress(const QString& identifier);

} // namespace platform::calendar::eds
