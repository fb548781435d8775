#pragma once

#include "app/music/MusicAppearance.h"
#include "app/music/RecordHandle.h"
#include "shared/Geometry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform::clock {
class Clock;
}

namespace vesk {

class MusicTile;
class QuickPanelController;
class SoundControls;
class VeskModel;

// The combined music and sound face: the graphite sound controls and the horizontal music tile side
// by side with a divider between them. Main thread only.
class MusicAndSound final : public QWidget {
    Q_OBJECT

public:
    static constexpr Size size{648, 184};
    static constexpr double soundWidth = 229;

    MusicAndSound(VeskModel& model, platform::clock::Clock& clock, MusicSurface surface, bool visible,
        bool soundFirst = false, const RecordHandle::Setup* record = nullptr, std::function<void()> engage = {},
        QWidget* parent = nullptr);

    SoundControls* sound() const { return m_sound; }
    MusicTile* music() const { return m_music; }
    // The music column, carrying the surface's identifier.
    QWidget* musicColumn() const { return m_musicColumn; }

private:
    SoundControls* m_sound = nullptr;
    MusicTile* m_music = nullptr;
    QWidget* m_musicColumn = nullptr;
};

} // namespace vesk
