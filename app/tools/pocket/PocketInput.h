#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include <vector>

class QMimeData;

namespace vesk {

// What a drag or the clipboard offers Pocket.
struct PocketInput {
    static constexpr std::size_t limit = 20;

    // The file URLs and URLs offered, at most the first 20; else one web link that is the whole
    // text; else none.
    static std::vector<QUrl> urls(const QMimeData& data);
    // The http or https link a typed or pasted text is, trimmed; none for anything else, for a
    // link with a user or password, and for more than 4096 characters.
    static std::optional<QUrl> webURL(const QString& text);
};

} // namespace vesk
