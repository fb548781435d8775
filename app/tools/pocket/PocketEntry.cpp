/*
 * Checks a Pocket entry's bounds and converts it to and from JSON.
 */
#include "app/tools/pocket/PocketEntry.h"

#include "app/tools/pocket/PocketInput.h"

namespace vesk {

bool PocketEntry::valid() const
{
    if (title.isEmpty() || title.size() > maxTitle || identity.size() > maxIdentity)
        return false;
    // A bookmark decides the kind: with one, a link must be absent; without one, the link must
    // pass the same test as a typed address.
    if (bookmark)
        return bookmark->size() <= maxBookmark && !link;
    return link && PocketInput::webURL(*link).has_value();
}

void PocketEntry::toJson(json::Object& obj) const
{
    json::put(obj, "id", id);
    json::put(obj, "title", title);
    json::put(obj, "identity", identity);
    if (bookmark)
        json::put(obj, "bookmark", json::Data{*bookmark});
    json::put(obj, "link", link);
}

PocketEntry PocketEntry::fromJson(const json::Object& obj)
{
    const auto bookmark = json::opt<json::Data>(obj, "bookmark");
    // The values must follow the order in which the members are declared. Bounds are not checked
    // here; DeskPocket::load calls valid on what it decodes.
    return {json::req<QUuid>(obj, "id"), json::req<QString>(obj, "title"), json::req<QString>(obj, "identity"),
        bookmark ? std::optional(bookmark->bytes) : std::nullopt, json::opt<QString>(obj, "link")};
}

} // namespace vesk
