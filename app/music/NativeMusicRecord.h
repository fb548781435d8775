#pragma once

#include "app/desktop-music/views/CoverImage.h"
#include "app/music/RecordRotor.h"
#include "shared/VeskFinish.h"
#include "shared/design/Animation.h"
#include "shared/design/Finish.h"

#include <QByteArray>
#include <QWidget>

#include <optional>

namespace platform::clock {
class Clock;
}

namespace vesk {

// The spinning record of the music artwork: the cover printed on a turning disc, the still grooves,
// rim and spindle over it, and the tonearm, which swings in while playing. The label is rendered
// once per cover, size, finish and colour scheme; the still layers and the arm are one more image.
// Hidden from assistive tools. Main thread only.
class NativeMusicRecord final : public QWidget {
    Q_OBJECT

public:
    // The key of the label rendering.
    struct Pressing {
        std::optional<QByteArray> data;
        double size = 0;
        VeskFinish finish = VeskFinish::graphite;
        ColorScheme scheme = ColorScheme::light;
        bool operator==(const Pressing&) const = default;
    };

    static constexpr double armSwing = 0.24; // seconds

    explicit NativeMusicRecord(platform::clock::Clock& clock, double size = 58, QWidget* parent = nullptr);

    void setData(std::optional<QByteArray> data);
    void setSize(double size);
    void setPlaying(bool playing);
    void setActive(bool active);
    void setCoasts(bool coasts);

    Pressing key() const;
    // The rendered label, at two pixels per point; none until the first rendering.
    const RotorView::Image& pressing() const { return m_pressing; }
    RotorView& rotor() const { return *m_rotor; }
    double armAngle() const { return m_armAngle; }

    QSize sizeHint() const override;

signals:
    // A label was rendered for a new key.
    void pressingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followEnvironment();
    void requestPressing();
    void renderPressing();
    void renderOverlay();
    void swingArm();
    void updateRotor();

    platform::clock::Clock& m_clock;
    RotorView* m_rotor;
    Animator m_arm;
    std::optional<QByteArray> m_data;
    double m_size = 0;
    bool m_playing = false;
    bool m_active = false;
    bool m_coasts = false;

    CoverImage m_cover;
    std::optional<Pressing> m_rendered;
    bool m_pressingQueued = false;
    RotorView::Image m_pressing;
    // The layers that do not turn, at the size they were drawn for.
    QImage m_still;
    double m_stillSize = -1;
    double m_armAngle;
    int m_armMotion = 0;
};

} // namespace vesk
