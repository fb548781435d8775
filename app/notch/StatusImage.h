#pragma once

#include "platform/appearance/DesktopAppearance.h"

#include <QIcon>
#include <QString>

namespace vesk {

// The status item's image: the maker's mark in the ink that stands out on panels of the desktop's
// colour scheme, drawn at whatever size the tray asks for. Where the icon theme holds the symbolic
// mark the icon also carries its name, so StatusNotifierItem hosts draw the theme's icon and tint
// it to their panel; trays that take pixels get the inked mark.
struct StatusImage {
    static inline const QString symbolicName = QStringLiteral("tallowmere-symbolic");

    static QIcon icon(platform::appearance::ColorScheme scheme);
    // The inked mark without a name: what trays that take pixels show, made without the icon
    // theme's search, which costs the start-up about 10 ms.
    static QIcon mark(platform::appearance::ColorScheme scheme);
};

} // namespace vesk
