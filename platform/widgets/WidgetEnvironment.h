#pragma once

#include "platform/appearance/DesktopAppearance.h"
#include "platform/widgets/WidgetFamily.h"

#include <array>
#include <utility>

namespace platform::widgets {

// How the host renders a widget: in its own colours, or tinted by the desktop.
enum class RenderingMode { fullColor, accented, vibrant };

constexpr auto vesk_raw_names(RenderingMode)
{
    return std::array{std::pair{RenderingMode::fullColor, "fullColor"}, std::pair{RenderingMode::accented, "accented"},
        std::pair{RenderingMode::vibrant, "vibrant"}};
}

// What the host tells a widget's content about where it is shown.
struct WidgetEnvironment {
    WidgetFamily family = WidgetFamily::small;
    appearance::ColorScheme scheme = appearance::ColorScheme::light;
    RenderingMode rendering = RenderingMode::fullColor;
    bool backgroundVisible = true;

    bool operator==(const WidgetEnvironment&) const = default;
};

} // namespace platform::widgets
