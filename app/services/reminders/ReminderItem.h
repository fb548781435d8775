#pragma once

#include "shared/Date.h"

#include <QString>

#include <optional>

namespace vesk {

// One reminder as the program shows it.
struct ReminderItem {
    QString id;    // the store's identifier; never empty
    QString title; // "Untitled" when the reminder has none
    std::optional<Date> due;
    bool overdue = false; // due (or, undated, read) before the start of the day of the read
    QString list;         // the title of the task list; empty when there is none

    bool operator==(const ReminderItem&) const = default;
};

} // namespace vesk
