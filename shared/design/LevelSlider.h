#pragma once

#include <QColor>
#include <QSlider>

#include <optional>

namespace vesk {

// A level from 0 to 1 on fine whole steps: a capsule rail, the level filled in the primary ink of
// the window's scheme, and a white knob. A press on the rail moves the level to that point and
// drags it from there, rather than paging towards it.
class LevelSlider : public QSlider {
    Q_OBJECT

public:
    static constexpr int steps = 1000;
    static constexpr double knob = 16;

    explicit LevelSlider(QWidget* parent = nullptr);

    double fraction() const { return double(value()) / steps; }
    // The level under a point of the slider.
    int valueAt(double x) const;
    // Fills the level in this colour rather than the scheme's ink.
    void setTint(std::optional<QColor> tint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    std::optional<QColor> m_tint;
};

} // namespace vesk
