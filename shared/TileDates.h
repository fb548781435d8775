#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"

#include <QString>

namespace vesk::TileDates {

// `date` in the calendar's zone, written in its locale's own form for an ICU skeleton ("yMMMM").
QString format(Date date, const char* skeleton, const CalendarContext& calendar);

} // namespace vesk::TileDates
