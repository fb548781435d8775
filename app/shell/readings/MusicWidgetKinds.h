#pragma once

#include "platform/widgets/WidgetCenter.h"

#include <QString>

#include <array>

// The two widget kinds that show music.
namespace vesk::MusicWidgetKinds {

inline const QString music = QStringLiteral("vesk.music");
inline const QString sleeve = QStringLiteral("vesk.music.sleeve");
inline const std::array all{music, sleeve};

// Reloads the timelines of each kind in `all`, in that order.
inline void reload(platform::widgets::WidgetCenter& widgets)
{
    for (const QString& kind : all)
        widgets.reloadTimelines(kind);
}

} // namespace vesk::MusicWidgetKinds
