#pragma once

#include "app/bar/DesktopBarOptions.h"
#include "shared/Geometry.h"

#include <QWidget>

namespace platform::clock {
class Clock;
}
namespace platform::screens {
class Screens;
}
namespace platform::windows {
class Windows;
}

class QGraphicsView;

namespace vesk {

class DesktopBarController;
class DesktopBarFace;
class QuickPanelController;
class VeskModel;

// The bar's window: a frameless translucent top-level on all desktops, out of the taskbar and
// pager, that never takes the focus. In desktop mode it stands below ordinary windows (a normal
// window with the below state: window managers stack a dock among ordinary windows and raise it
// on a click), in dock mode it floats above them. It reserves no space: the bar stands inside the
// visible frame, which a strut would shrink under it. Without a compositor it is cut to its body.
// The face is laid out at the window's size divided by the scale and magnified from the top-left,
// so it always lays itself out at scale 1; a graphics view keeps input and tool tips mapped.
class DesktopBarPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 18;

    struct Platform {
        platform::clock::Clock& clock;
        platform::screens::Screens& screens;
        platform::windows::Windows& windows;
    };

    DesktopBarPanel(DesktopBarController& bar, VeskModel& model, QuickPanelController& panel, Platform platform);
    ~DesktopBarPanel() override;

    // The frame in y-up points, as last set.
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    void setLevel(DesktopBarMode mode);
    // Shows the window without taking the focus; hides it.
    void orderFront();
    void orderOut();

    DesktopBarFace& face() const { return *m_face; }
    // A point of the face (at scale 1) in Qt's global space.
    QPointF faceToGlobal(QPointF point) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFace();

    DesktopBarController& m_bar;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    Rect m_frame;
    QGraphicsView* m_view = nullptr;
    DesktopBarFace* m_face = nullptr;
};

} // namespace vesk
