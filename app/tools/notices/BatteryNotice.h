#pragma once

#include "app/tools/notices/NotchActivity.h"

#include <QString>

#include <optional>
#include <utility>

// The rules that turn a change between two battery readings into a notch notice.
namespace vesk::BatteryNotice {

// A battery reading as the rules take it: the power reading's state text and its charge.
struct Reading {
    std::optional<QString> state;
    std::optional<int> percent;
    bool operator==(const Reading&) const = default;
};

// The classification of a change: a symbol and a text, or nothing.
std::optional<std::pair<QString, QString>> notice(const Reading& previous, const Reading& current);

// The notice the power watcher posts.
std::optional<NotchActivity> activity(const Reading& previous, const Reading& current);

} // namespace vesk::BatteryNotice
