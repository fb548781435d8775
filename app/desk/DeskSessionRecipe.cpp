/*
 * Writes a recipe's three fields to a JSON object and reads them back under the same keys,
 * throwing no length out.
 */
#include "app/desk/DeskSessionRecipe.h"

namespace vesk {

void DeskSessionRecipe::toJson(json::Object& obj) const
{
    json::put(obj, "minutes", minutes);
    json::put(obj, "launchApps", launchApps);
    json::put(obj, "keepAwake", keepAwake);
}

DeskSessionRecipe DeskSessionRecipe::fromJson(const json::Object& obj)
{
    return DeskSessionRecipe{
        json::req<qint64>(obj, "minutes"), json::req<bool>(obj, "launchApps"), json::req<bool>(obj, "keepAwake")};
}

} // namespace vesk
