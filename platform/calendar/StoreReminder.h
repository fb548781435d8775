#pragma once

#include "shared/Date.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace platform::calendar {

// When a reminder is due, as its list writes it: a day, with or without a time of day. A time that
// names its zone (UTC or a zone the store knows) also comes as the moment it names; a floating time
// and a day alone are read in the reader's own calendar.
struct DueComponents {
    QDate day;
    std::optional<QTime> time;
    std::optional<vesk::Date> instant;

    bool operator==(const DueComponents&) const = default;
};

// One incomplete reminder as the store gives it.
struct StoreReminder {
    QString identifier; // unique across lists; empty when the store gives none
    std::optional<QString> title;
    std::optional<DueComponents> due;
    std::optional<QString> listTitle; // absent when the reminder sits in no list

    bool operator==(const StoreReminder&) const = default;
};

} // namespace platform::calendar
