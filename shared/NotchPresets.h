#pragma once

#include "shared/Json.h"
#include "shared/NotchPreset.h"
#include "shared/PanelLayout.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// The user's notch layouts and the current choice. Operations that cannot apply change nothing.
struct NotchPresets {
    std::vector<NotchPreset> custom;   // saved by the user, in the order of saving
    std::optional<QString> selectedID; // absent while the manual layout is in use
    std::vector<Module> manual;

    explicit NotchPresets(const PanelLayout& manual = PanelLayout());

    std::vector<NotchPreset> all() const; // built-in presets, then custom ones
    std::optional<NotchPreset> selected() const;
    PanelLayout layout() const; // what the notch panel shows

    void select(const std::optional<QString>& id);
    void edit(const PanelLayout& layout);
    bool canSaveName(const QString& name, const std::optional<QString>& except = std::nullopt) const;
    void saveCurrent(const QString& name);
    // As saveCurrent, with the given modules as a panel layout in place of those in use.
    void saveModules(const QString& name, const std::vector<Module>& modules);
    void rename(const QString& id, const QString& name);
    void replaceModules(const QString& id);
    void remove(const QString& id);

    // Whitespace runs of any kind become one space; nothing at the ends.
    static QString cleanName(const QString& name);

    bool operator==(const NotchPresets&) const = default;

    void toJson(json::Object& obj) const;
    static NotchPresets fromJson(const json::Object& obj);

private:
    NotchPreset* customPreset(const QString& id);
};

} // namespace vesk
