/*
 * Converts a file reference to and from its JSON fields and checks that its strings can serve as
 * paths.
 */
#include "platform/bookmarks/FileReference.h"

namespace platform::bookmarks {

namespace json = vesk::json;

bool FileReference::wellFormed() const
{
    return path.startsWith(u'/') && !path.contains(QChar(0)) && !name.contains(QChar(0));
}

void FileReference::toJson(json::Object& obj) const
{
    json::put(obj, "path", path);
    json::put(obj, "device", device);
    json::put(obj, "inode", inode);
    json::put(obj, "name", name);
    json::put(obj, "birth", birth);
}

FileReference FileReference::fromJson(const json::Object& obj)
{
    // Values follow the order of the struct's fields; device and inode share a type, so swapping
    // them would still compile.
    return {json::req<QString>(obj, "path"), json::req<std::uint64_t>(obj, "device"),
        json::req<std::uint64_t>(obj, "inode"), json::req<QString>(obj, "name"), json::opt<std::int64_t>(obj, "birth")};
}

} // namespace platform::bookmarks
