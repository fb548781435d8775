/*
 * Supplies the fixed presets and the JSON form of a single preset; NotchPresets combines the
 * former with the user's own and stores those through the latter.
 */
#include "shared/NotchPreset.h"

namespace vesk {

const std::vector<NotchPreset>& NotchPreset::builtIn()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<NotchPreset> presets{
        {QStringLiteral("music"), QStringLiteral("Music"), {Module::music, Module::audio}},
        {QStringLiteral("work"), QStringLiteral("Work"), {Module::calendar, Module::reminders, Module::cpu}},
        {QStringLiteral("laptop"), QStringLiteral("Laptop"), {Module::power, Module::network}},
    };
    return presets;
}

void NotchPreset::toJson(json::Object& obj) const
{
    json::put(obj, "id", id);
    json::put(obj, "name", name);
    json::put(obj, "modules", modules);
}

NotchPreset NotchPreset::fromJson(const json::Object& obj)
{
    // The modules are taken as read; PanelLayout filters them when the layout is used.
    return NotchPreset{
        json::req<QString>(obj, "id"), json::req<QString>(obj, "name"), json::req<std::vector<Module>>(obj, "modules")};
}

} // namespace vesk
