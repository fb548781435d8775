#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace platform::camera {
class Session;
}

namespace vesk {

// The mirror's content: the newest frame mirrored and cropped to fill the rounded shape, a faint
// inner line, and the close button in the top-right corner, dimmed until the pointer is over the
// mirror. Dragging the picture moves the window.
class CameraMirrorView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 18;
    static constexpr double buttonSide = 22;
    static constexpr double buttonPadding = 8;

    explicit CameraMirrorView(platform::camera::Session& session, QWidget* parent = nullptr);

    bool hovering() const { return m_hovering; }
    QWidget* closeButton() const { return m_close; }
    // The close button's opacity: 1 while the pointer is over the mirror, else 0.6.
    double closeOpacity() const { return m_hovering ? 1.0 : 0.6; }

signals:
    void closeRequested();
    // The background was pressed: the window may take the focus now.
    void pressed();
    // The background was dragged by this much, in Qt's space.
    void dragged(const QPoint& delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);
    void drawShapes(double ratio);

    QPointer<platform::camera::Session> m_session;
    QWidget* m_close = nullptr;
    QImage m_corners; // alpha: what the rounded shape leaves out
    QImage m_edge;
    double m_shapesRatio = 0;
    bool m_hovering = false;
    std::optional<QPoint> m_dragFrom;
};

} // namespace vesk
