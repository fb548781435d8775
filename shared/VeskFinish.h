#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The instrument finish: graphite with a yellow signal colour, or monochrome.
enum class VeskFinish { graphite, monochrome };

constexpr auto vesk_raw_names(VeskFinish)
{
    return std::array{
        std::pair{VeskFinish::graphite, "graphite"},
        std::pair{VeskFinish::monochrome, "monochrome"},
    };
}

inline QString title(VeskFinish finish)
{
    switch (finish) {
    case VeskFinish::graphite:
        return QStringLiteral("Graphite & Yellow");
    case VeskFinish::monochrome:
        return QStringLiteral("Monochrome");
    }
    return {};
}

} // namespace vesk
