#pragma once

#include "app/desk/DeskArrangement.h"
#include "app/desk/DeskSceneMemory.h"
#include "shared/Json.h"
#include "shared/NotchPresets.h"

#include <optional>

namespace vesk {

class QuickPanelController;

// One undo point of the whole desk: the live desk, the notch layouts with their selection, the
// remembered desks and the notch's hover and glances switches.
struct DeskCheckpoint {
    DeskArrangement arrangement;
    NotchPresets presets;
    DeskSceneMemory memory;
    bool hover = true;
    bool glances = true;

    bool operator==(const DeskCheckpoint&) const = default;

    // The desk as the panel's desk scene library sees it now; none while it cannot describe it.
    static std::optional<DeskCheckpoint> capture(QuickPanelController& panel);

    // Puts the whole desk back: the presets, then the remembered desks, then the desk itself (with
    // `keepWindow`, the dashboard window stays where it is), then the two switches.
    void restore(QuickPanelController& panel, bool keepWindow = false) const;

    void toJson(json::Object& obj) const;
    static DeskCheckpoint fromJson(const json::Object& obj);
};

} // namespace vesk
