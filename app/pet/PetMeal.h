#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk {

// The daily musical meal: when the pet last asked for music and when it was last fed, by calendar
// day in the user's calendar.
struct PetMeal {
    static inline const QString invitation = QStringLiteral("play some music and feed me");

    std::optional<Date> asked;
    std::optional<Date> fed;

    bool operator==(const PetMeal&) const = default;

    // Neither asked nor fed on that day.
    bool needsInvitation(Date date, const CalendarContext& calendar = CalendarContext::current()) const;
    // Asked on that day and not yet fed.
    bool hungry(Date date, const CalendarContext& calendar = CalendarContext::current()) const;
    void invite(Date at) { asked = at; }
    void finish(Date at) { fed = at; }

    void toJson(json::Object& obj) const;
    static PetMeal fromJson(const json::Object& obj);
};

} // namespace vesk
