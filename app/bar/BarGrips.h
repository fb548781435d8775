#pragma once

#include "shared/Geometry.h"

#include <QWidget>

#include <optional>

namespace platform::screens {
class Screens;
}

namespace vesk {

class DesktopBarController;

// The drag grip, six dots: the window follows the pointer point for point from the first move and
// the bar is pinned where it stands when the button goes up; nothing is stored before. Pointer
// positions are taken in y-up points, so the window moves by the plain difference.
class BarDragHandle final : public QWidget {
    Q_OBJECT

public:
    BarDragHandle(DesktopBarController& bar, const platform::screens::Screens& screens, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DesktopBarController& m_bar;
    const platform::screens::Screens& m_screens;
    std::optional<Point> m_start;
    std::optional<Point> m_origin;
};

// The resize grip, two slanted strokes: the travel since the press, along the bar, changes the
// bar's length by the same amount, live; the size is stored once when the button goes up.
class BarResizeHandle final : public QWidget {
    Q_OBJECT

public:
    BarResizeHandle(DesktopBarController& bar, const platform::screens::Screens& screens, QWidget* parent = nullptr);

    // The accessible value: the scale as a whole percent.
    QString valueText() const;
    int percent() const;
    // An adjustment by the assistive tools: 0.05 up or down.
    void increment();
    void decrement();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followOrientation();

    DesktopBarController& m_bar;
    const platform::screens::Screens& m_screens;
    std::optional<Point> m_start;
    double m_initialScale = 1;
};

} // namespace vesk
