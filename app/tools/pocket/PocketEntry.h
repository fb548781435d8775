#pragma once

#include "shared/Json.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace vesk {

// One item of Pocket: a reference to a file or folder, or a web link. Entries are told apart by `id`;
// `identity` (the item's absolute URL text) keeps one entry per item.
struct PocketEntry {
    static constexpr qsizetype maxTitle = 120;
    static constexpr qsizetype maxIdentity = 4096;
    static constexpr qsizetype maxBookmark = 65536;

    QUuid id;
    QString title;
    QString identity;
    std::optional<QByteArray> bookmark; // the file reference; absent for a link
    std::optional<QString> link;        // the link's absolute text; absent for a file

    bool operator==(const PocketEntry&) const = default;

    // A folder is a file entry too.
    bool isFile() const { return bookmark.has_value(); }
    // Within the bounds, and either a file reference alone or a web link alone.
    bool valid() const;

    void toJson(json::Object& obj) const;
    static PocketEntry fromJson(const json::Object& obj);
};

} // namespace vesk
