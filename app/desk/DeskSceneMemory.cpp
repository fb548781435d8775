#include "app/desk/DeskSceneMemory.h"

namespace vesk {

namespace {

// Equal when both hold as many entries and each key of one, composed, finds an equal value under
// the same composed key of the other.
template <typename V>
bool sameEntries(const std::map<QString, V>& a, const std::map<QString, V>& b)
{
    if (a.size() != b.size())
        return false;
    std::map<QString, const V*> composed;
    for (const auto& [key, value] : b)
        composed.emplace(key.normalized(QString::NormalizationForm_C), &value);
    for (const auto& [key, value] : a) {
        const auto it = composed.find(key.normalized(QString::NormalizationForm_C));
        if (it == composed.end() || !(*it->second == value))
            return false;
    }
    return true;
}

} // namespace

QString DeskSceneMemory::key(const NotchPresets& presets)
{
    return presets.selectedID.value_or(manualKey);
}

bool DeskSceneMemory::operator==(const DeskSceneMemory& other) const
{
    return sameEntries(leads, other.leads) && sameEntries(arrangements, other.arrangements)
        && baseline == other.baseline;
}

void DeskSceneMemory::toJson(json::Object& obj) const
{
    json::put(obj, "leads", leads);
    json::put(obj, "arrangements", arrangements);
    json::put(obj, "baseline", baseline);
}

DeskSceneMemory DeskSceneMemory::fromJson(const json::Object& obj)
{
    return DeskSceneMemory{json::req<std::map<QString, DeskSceneLead>>(obj, "leads"),
        json::req<std::map<QString, DeskArrangement>>(obj, "arrangements"),
        json::opt<DeskArrangement>(obj, "baseline")};
}

} // namespace vesk
