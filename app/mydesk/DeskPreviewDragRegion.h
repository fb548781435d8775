#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <optional>

namespace vesk {

// A see-through layer over a movable surface of the desk preview. Disarmed it lets every click
// through to the surface below; armed it shows the open hand, chooses the surface on a press and
// reports the pointer's offset since the press (x to the right, y downwards, in canvas points).
class DeskPreviewDragRegion final : public QWidget {
    Q_OBJECT

public:
    explicit DeskPreviewDragRegion(QWidget* parent = nullptr);

    bool armed() const { return m_enabled; }
    void setArmed(bool armed);

    const std::optional<QPointF>& start() const { return m_start; }

signals:
    // A press on the armed region: its surface is chosen.
    void choose();
    // Each movement of the held pointer, and the release, with the offset since the press.
    void changed(QSizeF offset);
    void ended(QSizeF offset);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Global positions: the region moves with the surface while it is dragged.
    QSizeF offset(QPointF at) const { return {at.x() - m_start->x(), at.y() - m_start->y()}; }

    bool m_enabled = false;
    std::optional<QPointF> m_start;
};

} // namespace vesk
