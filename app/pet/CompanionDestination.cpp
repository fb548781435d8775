/*
 * Writes a destination as an object with one member named after its case, and reads it back by
 * looking for that name.
 */
#include "app/pet/CompanionDestination.h"

#include <array>

namespace vesk {

namespace {

// In the order of the enumeration, because both directions cast between index and case.
constexpr std::array<const char*, 4> caseNames{"notch", "liveMusic", "dock", "widget"};

} // namespace

void CompanionDestination::toJson(json::Object& obj) const
{
    json::Object payload = json::Object::object();
    if (kind == Case::widget)
        json::put(payload, "_0", area);
    obj[caseNames[static_cast<std::size_t>(kind)]] = std::move(payload);
}

CompanionDestination CompanionDestination::fromJson(const json::Object& obj)
{
    std::optional<Case> found;
    int count = 0;
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
        if (obj.contains(caseNames[i])) {
            found = static_cast<Case>(i);
            ++count;
        }
    }
    // No known name and several known names are refused alike.
    if (count != 1)
        json::fail("Invalid number of keys found, expected one.");
    const auto& payload = obj.at(caseNames[static_cast<std::size_t>(*found)]);
    if (!payload.is_object())
        json::fail("expected an enumeration payload");
    // Only a widget reads its payload; for the rest, being an object is enough.
    if (*found == Case::widget)
        return widget(json::req<QUuid>(payload, "_0"));
    return {*found, {}};
}

} // namespace vesk
