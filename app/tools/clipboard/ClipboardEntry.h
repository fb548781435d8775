#pragma once

#include "shared/Date.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <variant>
#include <vector>

namespace vesk {

// One thing the clipboard history remembers.
struct ClipboardEntry {
    struct Text {
        QByteArray utf8; // kept as read, so an entry costs what was copied
        QString text() const { return QString::fromUtf8(utf8); }
        bool operator==(const Text&) const = default;
    };
    struct Files {
        std::vector<QUrl> urls;
        bool operator==(const Files&) const = default;
    };
    struct Image {
        QByteArray bytes;
        QByteArray type; // "image/png" or "image/tiff"
        bool operator==(const Image&) const = default;
    };
    using Content = std::variant<Text, Files, Image>;

    QUuid id;
    Content content;
    Date date;

    // The row's text: a text trimmed, cut to 200 characters with line feeds as spaces; one file's
    // name or "N files"; "Image".
    QString title() const;
    // The row's symbol: "link" for a web address, else "text.alignleft"; "doc"; "photo".
    QString icon() const;
    const Image* image() const { return std::get_if<Image>(&content); }

    bool operator==(const ClipboardEntry&) const = default;
};

} // namespace vesk
