/*
 * Writes a layout file's five members to a JSON object and reads them back under the same keys,
 * with only the lead optional.
 */
#include "app/desk/PersonalDeskFile.h"

namespace vesk {

void PersonalDeskFile::toJson(json::Object& obj) const
{
    json::put(obj, "version", version);
    json::put(obj, "name", name);
    json::put(obj, "modules", modules);
    json::put(obj, "arrangement", arrangement);
    json::put(obj, "lead", lead);
}

PersonalDeskFile PersonalDeskFile::fromJson(const json::Object& obj)
{
    // Values fill the members by position, so their order must follow the struct's.
    return PersonalDeskFile{json::req<int>(obj, "version"), json::req<QString>(obj, "name"),
        json::req<std::vector<Module>>(obj, "modules"), json::req<DeskArrangement>(obj, "arrangement"),
        json::opt<DeskSceneLead>(obj, "lead")};
}

} // namespace vesk
