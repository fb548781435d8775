#pragma once

#include "app/desktop-music/views/CoverImage.h"
#include "shared/Geometry.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

namespace platform::screens {
class Screens;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class QuickPanelController;

// A transparent view over the notch's record: dragging it out of the notch carries a small copy of
// the record (the ghost) under the pointer, and dropping it hands the point to the notch panel's
// controller, which places the desktop player there. Escape during a drag cancels it. Main thread only.
class RecordHandle final : public QWidget {
    Q_OBJECT

public:
    static inline const QString toolTipText =
        QStringLiteral("Drag the record onto your desktop. Right-click for placement options.");
    static inline const QString placeTitle = QStringLiteral("Place Live Music on This Display");
    static constexpr double dragDistance = 5; // points the pointer moves before a press becomes a drag

    struct Platform {
        platform::windows::Windows& windows;
        const platform::screens::Screens& screens;
    };
    // What a tile needs to carry the handle: its platform and the panel it reports the drag to.
    struct Setup {
        Platform platform;
        QuickPanelController* controller;
    };

    // The small floating record that follows the pointer: 66 points square, transparent for input.
    class Ghost final : public QWidget {
    public:
        static constexpr double side = 66;

        explicit Ghost(const QByteArray* cover);
        const QImage* image() const { return m_cover.image(); }
        static void paint(QPainter& painter, const QImage* image);

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        CoverImage m_cover;
    };

    RecordHandle(Platform platform, QuickPanelController* controller, std::optional<QByteArray> cover,
        QWidget* parent = nullptr);
    ~RecordHandle() override;

    // The controller is held weakly.
    void setController(QuickPanelController* controller);
    QuickPanelController* controller() const;
    void setCover(std::optional<QByteArray> cover);
    const std::optional<QByteArray>& cover() const { return m_cover; }

    // Where the press went down, in y-up points; none unless a press is tracked.
    const std::optional<Point>& start() const { return m_start; }
    Ghost* ghost() const { return m_ghost.get(); }
    bool monitorsEscape() const { return m_monitorsEscape; }

    // A new context menu with its one item.
    std::unique_ptr<QMenu> menu();
    void placeRecord();
    // Ends any press or drag.
    void finish();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Point screenPoint(const QMouseEvent& event) const;
    void setDragging(bool dragging);

    Platform m_platform;
    QPointer<QuickPanelController> m_controller;
    std::optional<QByteArray> m_cover;
    std::optional<Point> m_start;
    std::unique_ptr<Ghost> m_ghost;
    bool m_monitorsEscape = false;
};

} // namespace vesk
