#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/bar/DesktopBarOptions.h"
#include "app/settings/AppShortcut.h"
#include "shared/DeskDisplayAnchor.h"
#include "shared/Json.h"

#include <optional>
#include <vector>

namespace vesk {

// Every stored setting of the Desktop Bar. The record keeps no rules of its own: the controller's
// edits and its restore clean it, a decoded record is taken as it stands.
struct DesktopBarConfiguration {
    bool enabled = false;
    DesktopBarMode mode = DesktopBarMode::desktop;
    DesktopBarPlacement placement = DesktopBarPlacement::center;
    DesktopBarDisplay display = DesktopBarDisplay::notch;
    std::vector<DesktopBarModule> modules{
        DesktopBarModule::apps, DesktopBarModule::music, DesktopBarModule::sound, DesktopBarModule::clock};
    std::vector<AppShortcut> pins;
    // Where a free bar stands on which display.
    std::optional<DeskDisplayAnchor> anchor;
    // Absent reads as 1.
    std::optional<double> scale;
    // Absent reads as horizontal.
    std::optional<DesktopBarOrientation> orientation;

    bool operator==(const DesktopBarConfiguration&) const = default;

    void toJson(json::Object& obj) const;
    static DesktopBarConfiguration fromJson(const json::Object& obj);
};

} // namespace vesk
