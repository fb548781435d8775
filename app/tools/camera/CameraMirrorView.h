#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace platform::camera {
class Session;
}
namespace platform::windows {
class Presenter;
}

namespace vesk {

// The mirror's content: the newest frame mirrored and cropped to fill the rounded shape, a faint
// inner line, and the close button in the top-right corner, dimmed until the pointer is over the
// mirror. Dragging the picture moves the window. With a presenter each new frame goes straight to
// the screen, the button drawn in; otherwise, and whenever Qt repaints, it is painted as usual.
class CameraMirrorView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 18;
    static constexpr double buttonSide = 22;
    static constexpr double buttonPadding = 8;

    explicit CameraMirrorView(platform::camera::Session& session, QWidget* parent = nullptr);
    ~CameraMirrorView() override;

    void setPresenter(std::unique_ptr<platform::windows::Presenter> presenter);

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
    // A frame reached the screen, presented or painted.
    void frameShown();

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
    void showFrame();
    // The pixels the corners and the edge touch, for `pixels` at `ratio`.
    void drawShapes(QSize pixels, double ratio);
    // The whole picture into `target` (premultiplied, at its device pixel ratio): frame, corners,
    // edge and, for presenting, the close button.
    void compose(QImage& target, bool withButton);
    void drawFrame(QImage& target, const QImage& frame);

    // One pixel the rounded shape changes: kept by `keep` / 255, then the edge's colour over it.
    struct Touch {
        quint16 x, y;
        quint32 keep;
        QRgb edge;
    };

    QPointer<platform::camera::Session> m_session;
    std::unique_ptr<platform::windows::Presenter> m_presenter;
    QWidget* m_close = nullptr;
    QImage m_canvas; // what Qt's paints draw
    std::vector<Touch> m_touches;
    QSize m_shapesPixels;
    double m_shapesRatio = 0;
    QImage m_button; // the close button at m_buttonOpacity, for presenting
    double m_buttonOpacity = -1;
    bool m_hovering = false;
    std::optional<QPoint> m_dragFrom;
};

} // namespace vesk
