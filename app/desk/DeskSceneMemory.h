#pragma once

#include "app/desk/DeskArrangement.h"
#include "app/desk/DeskSceneLead.h"
#include "shared/Json.h"

#include <QString>

#include <map>
#include <optional>

namespace vesk {

// The desks remembered per notch layout, keyed by the selected layout's id or "manual". The
// baseline stands for the desktop as it was before desks were remembered; its presence turns
// remembering on.
struct DeskSceneMemory {
    static inline const QString manualKey = QStringLiteral("manual");

    std::map<QString, DeskSceneLead> leads;
    std::map<QString, DeskArrangement> arrangements;
    std::optional<DeskArrangement> baseline;

    // The key of a presets record: its selected id, or "manual".
    static QString key(const NotchPresets& presets);

    // Maps compare entry by entry whatever their order, keys as Unicode text.
    bool operator==(const DeskSceneMemory& other) const;

    void toJson(json::Object& obj) const;
    static DeskSceneMemory fromJson(const json::Object& obj);
};

} // namespace vesk
