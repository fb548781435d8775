#pragma once

#include "app/bar/BarTile.h"

namespace vesk {

class BarButton;
class FittedLabel;
class LevelSlider;

// The sound module: the mute button, the level ("42%", or "—" without one) and the volume slider,
// each disabled where the current output cannot change it. The slider sets the volume only when
// the user moves it, never when it follows the model.
class BarSoundTile final : public BarTile {
    Q_OBJECT

public:
    explicit BarSoundTile(BarTileContext context, QWidget* parent = nullptr);

    BarButton* muteButton() const { return m_mute; }
    QString levelText() const;
    LevelSlider* slider() const { return m_slider; }

protected:
    void relayout() override;

private:
    void follow();

    BarButton* m_mute = nullptr;
    FittedLabel* m_level = nullptr;
    LevelSlider* m_slider = nullptr;
    bool m_muted = false;
    bool m_following = false;
};

} // namespace vesk
