/*
 * Compares, derives and stores whole desks. The JSON pair must stay in step: toJson writes each
 * field under the key fromJson reads it back from. Fields that are std::optional in the struct are
 * read with opt, the plain ones with req.
 */
#include "app/desk/DeskArrangement.h"

#include "shared/Text.h"

namespace vesk {

namespace {

bool samePosition(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // Two absent positions match, while an absent and a present one don't. Returning here also
    // keeps the dereferences below valid.
    if (!a || !b)
        return a.has_value() == b.has_value();
    return Text::equivalent(*a, *b);
}

} // namespace

DeskArrangement DeskArrangement::startingArrangement(DeskSceneLead lead) const
{
    // Works on a copy, so the desk it is called on keeps its player and speech settings.
    DeskArrangement start = *this;
    if (lead == DeskSceneLead::work) {
        start.playerEnabled = false;
        start.speech = false;
    }
    return start;
}

bool DeskArrangement::operator==(const DeskArrangement& other) const
{
    // Spelled out because a defaulted comparison would compare playerPosition as plain strings. A
    // field added to the struct must be added here too, or desks that differ only in it count as
    // equal. An absent playerScale and a stored 1 are unequal here, though both mean the same
    // scale.
    return playerEnabled == other.playerEnabled && playerLayout == other.playerLayout
        && samePosition(playerPosition, other.playerPosition) && displayAnchor == other.displayAnchor
        && artwork == other.artwork && speech == other.speech && bar == other.bar && notchEnabled == other.notchEnabled
        && notchDisplay == other.notchDisplay && notchArtwork == other.notchArtwork && dials == other.dials
        && pet == other.pet && finish == other.finish && playerScale == other.playerScale
        && dashboard == other.dashboard;
}

void DeskArrangement::toJson(json::Object& obj) const
{
    json::put(obj, "playerEnabled", playerEnabled);
    json::put(obj, "playerLayout", playerLayout);
    json::put(obj, "playerPosition", playerPosition);
    json::put(obj, "displayAnchor", displayAnchor);
    json::put(obj, "artwork", artwork);
    json::put(obj, "speech", speech);
    json::put(obj, "bar", bar);
    json::put(obj, "notchEnabled", notchEnabled);
    json::put(obj, "notchDisplay", notchDisplay);
    json::put(obj, "notchArtwork", notchArtwork);
    json::put(obj, "dials", dials);
    json::put(obj, "pet", pet);
    json::put(obj, "finish", finish);
    json::put(obj, "playerScale", playerScale);
    json::put(obj, "dashboard", dashboard);
}

DeskArrangement DeskArrangement::fromJson(const json::Object& obj)
{
    DeskArrangement desk;
    desk.playerEnabled = json::req<bool>(obj, "playerEnabled");
    desk.playerLayout = json::req<DesktopMusicLayout>(obj, "playerLayout");
    desk.playerPosition = json::opt<QString>(obj, "playerPosition");
    desk.displayAnchor = json::opt<DeskDisplayAnchor>(obj, "displayAnchor");
    desk.artwork = json::req<MusicAppearance>(obj, "artwork");
    desk.speech = json::req<bool>(obj, "speech");
    desk.bar = json::opt<DesktopBarConfiguration>(obj, "bar");
    desk.notchEnabled = json::opt<bool>(obj, "notchEnabled");
    desk.notchDisplay = json::opt<PanelDisplay>(obj, "notchDisplay");
    desk.notchArtwork = json::opt<MusicAppearance>(obj, "notchArtwork");
    desk.dials = json::opt<std::vector<Module>>(obj, "dials");
    desk.pet = json::opt<DeskPetArrangement>(obj, "pet");
    desk.finish = json::opt<VeskFinish>(obj, "finish");
    desk.playerScale = json::opt<double>(obj, "playerScale");
    desk.dashboard = json::opt<DeskWindowPlacement>(obj, "dashboard");
    return desk;
}

} // namespace vesk
