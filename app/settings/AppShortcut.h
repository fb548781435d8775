#pragma once

#include "shared/Json.h"

#include <QString>

#include <map>
#include <vector>

namespace vesk {

// One application offered for a notch layout, named by its desktop-file id.
struct AppShortcut {
    QString id;
    QString name; // the entry's name when the shortcut was made; menus show it

    // The name as one line of plain text: line breaks and other control characters show as spaces.
    QString shownName() const;

    bool operator==(const AppShortcut&) const = default;

    void toJson(json::Object& obj) const;
    static AppShortcut fromJson(const json::Object& obj);
};

// The shortcuts of every notch layout, by layout key, each list in the order shown. This is the
// stored form: one JSON object of arrays.
using AppShortcutGroups = std::map<QString, std::vector<AppShortcut>>;

} // namespace vesk
