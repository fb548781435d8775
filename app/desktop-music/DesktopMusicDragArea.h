#pragma once

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// The strip that moves the player's window: it follows the pointer itself from global positions,
// with no clamp and no store write while dragging, and reports the end of a drag that moved the
// window. A click without movement reports nothing.
class DesktopMusicDragArea : public QWidget {
    Q_OBJECT

public:
    struct Start {
        QPointF pointer; // global, at the press
        QPoint origin;   // the window's top-left corner, at the press
    };

    explicit DesktopMusicDragArea(std::function<void()> onEnded = {}, QWidget* parent = nullptr);

    void setOnEnded(std::function<void()> onEnded) { m_onEnded = std::move(onEnded); }
    const std::optional<Start>& start() const { return m_start; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onEnded;
    std::optional<Start> m_start;
};

} // namespace vesk
