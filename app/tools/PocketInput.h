#pragma once

#include <QUrl>

#include <vector>

class QMimeData;

namespace vesk {

// What a drag or the clipboard offers Pocket.
struct PocketInput {
    static constexpr std::size_t limit = 20;

    // The file URLs and URLs offered, at most the first 20; else one web link that is the whole
    // text; else none.
    static std::vector<QUrl> urls(const QMimeData& data);
};

} // namespace vesk
