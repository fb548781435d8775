#pragma once

#include "shared/Json.h"
#include "shared/Module.h"

#include <QString>

#include <vector>

namespace vesk {

// A named notch layout. Built-in presets have fixed ids; saved ones an upper-case UUID.
struct NotchPreset {
    QString id;
    QString name;
    std::vector<Module> modules;

    // "music", "work" and "laptop", in that order; never stored.
    static const std::vector<NotchPreset>& builtIn();

    bool operator==(const NotchPreset&) const = default;

    void toJson(json::Object& obj) const;
    static NotchPreset fromJson(const json::Object& obj);
};

} // namespace vesk
