/*
 * Converts the pet's settings to and from one JSON object, using the same thirteen keys in both
 * directions, so a key renamed on one side only would make its saved value look missing. Reading
 * starts from a fresh record, and exceptions from most fields pass to the caller; `identity` and
 * `focusReceipt` go through a catching helper instead.
 */
#include "app/pet/CompanionPreferences.h"

namespace vesk {

namespace {

// A field that may not decode without costing the rest of the record.
template <typename T>
std::optional<T> lenient(const json::Object& obj, std::string_view key)
{
    // Both exception families end as an empty optional, so the caller can't tell a bad value from
    // an absent one.
    try {
        return json::opt<T>(obj, key);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

void CompanionPreferences::toJson(json::Object& obj) const
{
    json::put(obj, "enabled", enabled);
    json::put(obj, "skin", skin);
    json::put(obj, "dockFit", dockFit);
    json::put(obj, "dockSpan", dockSpan);
    json::put(obj, "size", size);
    json::put(obj, "bubbles", bubbles);
    json::put(obj, "meal", meal);
    json::put(obj, "napping", napping);
    json::put(obj, "pace", pace);
    json::put(obj, "zones", zones);
    json::put(obj, "selected", selected);
    json::put(obj, "identity", identity);
    json::put(obj, "focusReceipt", focusReceipt);
}

CompanionPreferences CompanionPreferences::fromJson(const json::Object& obj)
{
    CompanionPreferences p;
    // These fallbacks repeat the member initialisers in the struct; change both together.
    p.enabled = json::opt<bool>(obj, "enabled").value_or(false);
    p.skin = json::opt<CompanionSkin>(obj, "skin").value_or(CompanionSkin::pip);
    p.dockFit = json::opt<DockFit>(obj, "dockFit");
    p.dockSpan = json::opt<double>(obj, "dockSpan");
    p.size = json::opt<CompanionSize>(obj, "size");
    p.bubbles = json::opt<bool>(obj, "bubbles");
    p.meal = json::opt<PetMeal>(obj, "meal");
    p.napping = json::opt<bool>(obj, "napping");
    p.pace = json::opt<CompanionPace>(obj, "pace").value_or(CompanionPace::stroll);
    p.zones = json::opt<std::vector<WidgetBoundary>>(obj, "zones").value_or(std::vector<WidgetBoundary>{});
    p.selected = json::opt<CompanionDestination>(obj, "selected").value_or(CompanionDestination::dock());
    // A value that failed to decode is not held in `p`, so saving this record can't write it back.
    p.identity = lenient<PetIdentity>(obj, "identity");
    p.focusReceipt = lenient<PetFocusReceipt>(obj, "focusReceipt");
    return p;
}

} // namespace vesk
