#pragma once

#include <QSizeF>

#include <array>
#include <utility>

namespace platform::widgets {

// The sizes a widget can take on the desktop.
enum class WidgetFamily { small, medium, large };

constexpr auto vesk_raw_names(WidgetFamily)
{
    return std::array{std::pair{WidgetFamily::small, "small"}, std::pair{WidgetFamily::medium, "medium"},
        std::pair{WidgetFamily::large, "large"}};
}

// The family's size in points.
QSizeF familySize(WidgetFamily family);
// The menu and gallery title: "Small", "Medium", "Large".
QString familyTitle(WidgetFamily family);

// Space between the container's edge and the content, where a widget keeps its margins.
inline constexpr double contentMargin = 16;
// Corner radius of the rounded container every widget is drawn in.
inline constexpr double containerRadius = 20;

} // namespace platform::widgets
