/*
 * Answers by calendar day whether the pet should still ask for music or is waiting to be fed.
 */
#include "app/pet/PetMeal.h"

namespace vesk {

namespace {

bool sameDay(const std::optional<Date>& when, Date date, const CalendarContext& calendar)
{
    return when && calendar.day(*when) == calendar.day(date);
}

} // namespace

bool PetMeal::needsInvitation(Date date, const CalendarContext& calendar) const
{
    return !sameDay(asked, date, calendar) && !sameDay(fed, date, calendar);
}

// Asked on Monday and last fed on Sunday, the pet is hungry on Monday; on Tuesday neither date
// matches and it needs a new invitation.
bool PetMeal::hungry(Date date, const CalendarContext& calendar) const
{
    return sameDay(asked, date, calendar) && !sameDay(fed, date, calendar);
}

void PetMeal::toJson(json::Object& obj) const
{
    json::put(obj, "asked", asked);
    json::put(obj, "fed", fed);
}

PetMeal PetMeal::fromJson(const json::Object& obj)
{
    return {json::opt<Date>(obj, "asked"), json::opt<Date>(obj, "fed")};
}

} // namespace vesk
