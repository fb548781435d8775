#pragma once

#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"
#include "shared/design/Finish.h"

#include <QColor>
#include <QString>

#include <optional>

namespace vesk {

// The fixed colours of the finishes.
struct VeskFinishColors {
    static QColor gray();   // 43, 45, 49
    static QColor silver(); // 217, 218, 220
    static QColor yellow(); // 255, 201, 60
};

// The colours that depend on the finish; the adaptive ones also take the scheme they draw for.
QColor chassis(VeskFinish finish);
QColor metal(VeskFinish finish);
QColor signal(VeskFinish finish);
QColor accent(VeskFinish finish, ColorScheme scheme);
QColor activeFill(VeskFinish finish, ColorScheme scheme); // fill of an engaged or prominent control
QColor activeInk(VeskFinish finish, ColorScheme scheme);  // ink drawn on that fill

QString title(VeskAppearance appearance);
// The scheme an appearance asks for; none follows the system.
std::optional<ColorScheme> scheme(VeskAppearance appearance);

} // namespace vesk
