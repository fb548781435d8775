#pragma once

#include "shared/Date.h"
#include "shared/Json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vesk {

// The cleanup widget's record, in "cache-scan-v1.json" beside the snapshot.
struct CacheWidgetStatus {
    QString folder; // the name shown for the cache folder
    std::optional<std::int64_t> bytes;
    std::optional<int> files;
    Date updated;
    bool needsFolder = false; // no folder is chosen and the widget asks for one
    std::optional<bool> emptyTrashEnabled;

    CacheWidgetStatus(QString folder, std::optional<std::int64_t> bytes, std::optional<int> files, Date updated,
        bool needsFolder = false, std::optional<bool> emptyTrashEnabled = std::nullopt);

    static std::optional<QString> file();
    // Never fails: no location, no file or a file that does not decode reads as absent.
    static std::optional<CacheWidgetStatus> read();
    // Throws VeskError "Widget storage unavailable." without a container, else as VeskSnapshot::write.
    void write() const;

    bool operator==(const CacheWidgetStatus&) const = default;

    void toJson(json::Object& obj) const;
    static CacheWidgetStatus fromJson(const json::Object& obj);
};

} // namespace vesk
