#pragma once

#include "app/bar/DesktopBarConfiguration.h"
#include "app/desk/DeskPetArrangement.h"
#include "app/desk/DeskSceneLead.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/music/MusicAppearance.h"
#include "app/notch/PanelDisplay.h"
#include "shared/DeskDisplayAnchor.h"
#include "shared/Json.h"
#include "shared/Module.h"
#include "shared/VeskFinish.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// One whole desk: the desktop player, the pet's speech bubbles, the Desktop Bar, the notch, the
// overview dials, the pet, the finish and the dashboard window. An absent part is left as it is
// when the desk is applied (an absent scale means 1).
struct DeskArrangement {
    bool playerEnabled = false;
    DesktopMusicLayout playerLayout = DesktopMusicLayout::vertical;
    // The player window's origin as the player's store keeps it: the point text "{x, y}".
    std::optional<QString> playerPosition;
    std::optional<DeskDisplayAnchor> displayAnchor;
    MusicAppearance artwork;
    bool speech = true;
    std::optional<DesktopBarConfiguration> bar;
    std::optional<bool> notchEnabled;
    std::optional<PanelDisplay> notchDisplay;
    std::optional<MusicAppearance> notchArtwork;
    std::optional<std::vector<Module>> dials;
    std::optional<DeskPetArrangement> pet;
    std::optional<VeskFinish> finish;
    std::optional<double> playerScale;
    std::optional<DeskWindowPlacement> dashboard;

    // The desk a layout of `lead` starts from: for work the player and the speech bubbles off,
    // otherwise this desk as it is.
    DeskArrangement startingArrangement(DeskSceneLead lead) const;

    // Field by field; the player position compares as Unicode text (canonically equal texts are
    // equal), numbers by their value.
    bool operator==(const DeskArrangement& other) const;

    void toJson(json::Object& obj) const;
    static DeskArrangement fromJson(const json::Object& obj);
};

} // namespace vesk
