#pragma once

#include "app/desk/DeskArrangement.h"
#include "app/desk/DeskSceneLead.h"
#include "shared/Json.h"
#include "shared/Module.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// A layout file: one notch layout with its desk, carried from one computer to another.
struct PersonalDeskFile {
    static constexpr int currentVersion = 1;
    // Larger files are refused before they are decoded.
    static constexpr qsizetype maximumBytes = 131072;

    int version = currentVersion;
    QString name;
    std::vector<Module> modules;
    DeskArrangement arrangement;
    std::optional<DeskSceneLead> lead;

    void toJson(json::Object& obj) const;
    static PersonalDeskFile fromJson(const json::Object& obj);
};

} // namespace vesk
