/*
 * Keeps the user's presets, the selected id and a manual module list, and works out from them what
 * the panel shows. A selection that resolves to a preset wins; otherwise the manual list applies.
 * Selecting and saving set the id, while a real edit clears it and becomes the manual list. Names
 * pass through one cleaning and one folded comparison before they are stored.
 */
#include "shared/NotchPresets.h"

#include "shared/Text.h"

#include <QUuid>

#include <algorithm>

namespace vesk {

NotchPresets::NotchPresets(const PanelLayout& manual) : manual(manual.modules()) {}

std::vector<NotchPreset> NotchPresets::all() const
{
    std::vector<NotchPreset> out = NotchPreset::builtIn();
    out.insert(out.end(), custom.begin(), custom.end());
    return out;
}

// Returns a copy, since all() builds a temporary list. An id that matches no preset counts as no
// selection, so layout() falls back to the manual list.
std::optional<NotchPreset> NotchPresets::selected() const
{
    if (!selectedID)
        return std::nullopt;
    for (const auto& preset : all())
        if (preset.id == *selectedID)
            return preset;
    return std::nullopt;
}

PanelLayout NotchPresets::layout() const
{
    const auto chosen = selected();
    // Building a PanelLayout drops repeats and modules the panel cannot show, whatever the stored
    // list holds.
    return PanelLayout(chosen ? chosen->modules : manual);
}

void NotchPresets::select(const std::optional<QString>& id)
{
    if (!id) {
        selectedID.reset();
        return;
    }
    const auto presets = all();
    if (std::ranges::any_of(presets, [&](const NotchPreset& p) { return p.id == *id; }))
        selectedID = *id;
}

void NotchPresets::edit(const PanelLayout& edited)
{
    // Compared with what is shown, not with the manual list, so an edit without effect leaves the
    // preset selected.
    if (edited.modules() == layout().modules())
        return;
    manual = edited.modules();
    selectedID.reset();
}

QString NotchPresets::cleanName(const QString& name)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : name) {
        if (c.isSpace()) {
            // The exchange empties the piece, so further spaces in a run add nothing: "  My   Desk
            // " gives "My" and "Desk".
            if (!piece.isEmpty())
                pieces.push_back(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.push_back(piece);
    return pieces.join(u' ');
}

bool NotchPresets::canSaveName(const QString& name, const std::optional<QString>& except) const
{
    const QString cleaned = cleanName(name);
    if (cleaned.isEmpty())
        return false;
    const QString folded = Text::fold(cleaned);
    // This name is reserved in any letter case.
    if (folded == Text::fold(QStringLiteral("Manual Layout")))
        return false;
    for (const auto& preset : all()) {
        // Leaving out the preset being renamed lets "desk" become "Desk".
        if (except && preset.id == *except)
            continue;
        if (Text::fold(preset.name) == folded)
            return false;
    }
    return true;
}

void NotchPresets::saveCurrent(const QString& name)
{
    saveModules(name, layout().modules());
}

void NotchPresets::saveModules(const QString& name, const std::vector<Module>& modules)
{
    if (!canSaveName(name))
        return;
    NotchPreset preset{
        QString::fromStdString(json::uuidText(QUuid::createUuid())), cleanName(name), PanelLayout(modules).modules()};
    // The id must be read before the preset is moved from.
    selectedID = preset.id;
    custom.push_back(std::move(preset));
}

// Searches only the user's presets, so rename, replaceModules and remove leave built-in ones
// alone. The pointer leads into the vector and is invalid once that grows or erases.
NotchPreset* NotchPresets::customPreset(const QString& id)
{
    const auto it = std::ranges::find_if(custom, [&](const NotchPreset& p) { return p.id == id; });
    return it == custom.end() ? nullptr : &*it;
}

void NotchPresets::rename(const QString& id, const QString& name)
{
    NotchPreset* preset = customPreset(id);
    if (!preset || !canSaveName(name, id))
        return;
    preset->name = cleanName(name);
}

void NotchPresets::replaceModules(const QString& id)
{
    const auto current = layout().modules();
    NotchPreset* preset = customPreset(id);
    if (!preset)
        return;
    preset->modules = current;
    selectedID = id;
}

void NotchPresets::remove(const QString& id)
{
    if (!customPreset(id))
        return;
    if (selectedID == id) {
        // The panel keeps showing the same modules, now as the manual layout.
        manual = layout().modules();
        // Comes after layout() is read, which needs both the selection and the preset still in
        // place.
        selectedID.reset();
    }
    std::erase_if(custom, [&](const NotchPreset& p) { return p.id == id; });
}

void NotchPresets::toJson(json::Object& obj) const
{
    json::put(obj, "custom", custom);
    json::put(obj, "selectedID", selectedID);
    json::put(obj, "manual", manual);
}

NotchPresets NotchPresets::fromJson(const json::Object& obj)
{
    NotchPresets presets;
    presets.custom = json::req<std::vector<NotchPreset>>(obj, "custom");
    presets.selectedID = json::opt<QString>(obj, "selectedID");
    presets.manual = json::req<std::vector<Module>>(obj, "manual");
    return presets;
}

} // namespace vesk
