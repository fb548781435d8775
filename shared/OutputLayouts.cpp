/*
 * Maps sound outputs to preset ids and checks each id against the current presets when asked. An
 * assignment can therefore outlive its preset in storage, yet lookups give nothing for it until a
 * preset with that id exists again.
 */
#include "shared/OutputLayouts.h"

#include <algorithm>

namespace vesk {

void OutputLayouts::assign(const std::optional<QString>& presetID, const QString& outputUID)
{
    if (presetID)
        m_assignments.insert_or_assign(outputUID, *presetID);
    else
        m_assignments.erase(outputUID);
}

// Absence covers three cases: no output, no assignment, or an id missing from both built-in and
// custom presets.
std::optional<QString> OutputLayouts::preset(const std::optional<QString>& outputUID, const NotchPresets& presets) const
{
    if (!outputUID)
        return std::nullopt;
    const auto it = m_assignments.find(*outputUID);
    if (it == m_assignments.end())
        return std::nullopt;
    const auto all = presets.all();
    if (std::ranges::none_of(all, [&](const NotchPreset& p) { return p.id == it->second; }))
        return std::nullopt;
    return it->second;
}

void OutputLayouts::removePreset(const QString& presetID)
{
    // Scans by value because several outputs may share one preset.
    std::erase_if(m_assignments, [&](const auto& entry) { return entry.second == presetID; });
}

void OutputLayouts::toJson(json::Object& obj) const
{
    json::put(obj, "assignments", m_assignments);
}

OutputLayouts OutputLayouts::fromJson(const json::Object& obj)
{
    OutputLayouts layouts;
    layouts.m_assignments = json::req<std::map<QString, QString>>(obj, "assignments");
    return layouts;
}

} // namespace vesk
