#pragma once

namespace platform::calendar {

// A function the calendar module exports, from the module opened once and kept for the run; null
// (logged once) when the module or the function is missing.
void* calendarModuleSymbol(const char* name);

} // namespace platform::calendar
