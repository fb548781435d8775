/*
 * Gives a lead its display title and picks a lead for a layout that has no chosen one, from the
 * selected id first and the modules after it.
 */
#include "app/desk/DeskSceneLead.h"

#include "shared/Json.h"

namespace vesk::deskSceneLeads {

QString title(DeskSceneLead lead)
{
    switch (lead) {
    case DeskSceneLead::music:
        return QStringLiteral("Music + Sound");
    case DeskSceneLead::work:
        return QStringLiteral("Calendar + Focus");
    case DeskSceneLead::laptop:
        return QStringLiteral("Power + Storage");
    }
    return {};
}

DeskSceneLead suggested(const NotchPresets& presets)
{
    if (!presets.selectedID)
        return DeskSceneLead::music;
    // An id that spells a lead's raw name decides at once: with "work" selected the result is
    // work, even if the layout starts with music.
    if (const auto builtIn = fromRawText<DeskSceneLead>(*presets.selectedID))
        return *builtIn;
    const PanelLayout layout = presets.layout();
    // Order decides, not the number of modules: storage, music, audio gives laptop, since storage
    // comes first.
    for (const Module module : layout.modules()) {
        switch (module) {
        case Module::audio:
        case Module::music:
            return DeskSceneLead::music;
        case Module::power:
        case Module::storage:
            return DeskSceneLead::laptop;
        case Module::calendar:
            return DeskSceneLead::work;
        default:
            break;
        }
    }
    return DeskSceneLead::music;
}

} // namespace vesk::deskSceneLeads
