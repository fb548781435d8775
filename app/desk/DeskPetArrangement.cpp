/*
 * Writes a pet arrangement to a JSON object and reads it back under the same six keys.
 */
#include "app/desk/DeskPetArrangement.h"

namespace vesk {

void DeskPetArrangement::toJson(json::Object& obj) const
{
    json::put(obj, "enabled", enabled);
    json::put(obj, "skin", skin);
    json::put(obj, "size", size);
    json::put(obj, "pace", pace);
    json::put(obj, "route", route);
    json::put(obj, "identity", identity);
}

DeskPetArrangement DeskPetArrangement::fromJson(const json::Object& obj)
{
    // The values fill the fields by position, so their order must follow the struct's declaration.
    return DeskPetArrangement{json::req<bool>(obj, "enabled"), json::req<CompanionSkin>(obj, "skin"),
        json::req<CompanionSize>(obj, "size"), json::req<CompanionPace>(obj, "pace"),
        json::req<CompanionDestination>(obj, "route"), json::opt<PetIdentity>(obj, "identity")};
}

} // namespace vesk
