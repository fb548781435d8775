/*
 * Keeps a folder's scan status as JSON in a file placed next to the snapshot. `read` and `write`
 * both take the location from `file`, so they meet at the same place, and `toJson` and `fromJson`
 * must agree on the keys.
 */
#include "shared/CacheWidgetStatus.h"

#include "shared/ExchangeFile.h"
#include "shared/VeskError.h"
#include "shared/VeskSnapshot.h"

namespace vesk {

CacheWidgetStatus::CacheWidgetStatus(QString folder, std::optional<std::int64_t> bytes, std::optional<int> files,
    Date updated, bool needsFolder, std::optional<bool> emptyTrashEnabled)
    : folder(std::move(folder)),
      bytes(bytes),
      files(files),
      updated(updated),
      needsFolder(needsFolder),
      emptyTrashEnabled(emptyTrashEnabled)
{}

std::optional<QString> CacheWidgetStatus::file()
{
    return VeskSnapshot::sibling(QStringLiteral("cache-scan-v1.json"));
}

std::optional<CacheWidgetStatus> CacheWidgetStatus::read()
{
    // An absent location is handed on as it is here, whereas `write` throws for it.
    return ExchangeFile::read<CacheWidgetStatus>(file());
}

void CacheWidgetStatus::write() const
{
    const auto location = file();
    // Checked first because the location is dereferenced below; callers of `write` must expect
    // this exception.
    if (!location)
        throw VeskError(QStringLiteral("Widget storage unavailable."));
    ExchangeFile::write(*location, *this);
}

void CacheWidgetStatus::toJson(json::Object& obj) const
{
    json::put(obj, "folder", folder);
    json::put(obj, "bytes", bytes);
    json::put(obj, "files", files);
    json::put(obj, "updated", updated);
    json::put(obj, "needsFolder", needsFolder);
    json::put(obj, "emptyTrashEnabled", emptyTrashEnabled);
}

CacheWidgetStatus CacheWidgetStatus::fromJson(const json::Object& obj)
{
    // The arguments follow the constructor's order, not the keys' names.
    return CacheWidgetStatus(json::req<QString>(obj, "folder"), json::opt<std::int64_t>(obj, "bytes"),
        json::opt<int>(obj, "files"), json::req<Date>(obj, "updated"), json::req<bool>(obj, "needsFolder"),
        json::opt<bool>(obj, "emptyTrashEnabled"));
}

} // namespace vesk
