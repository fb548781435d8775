#pragma once

#include "shared/Geometry.h"

#include <QWidget>

#include <functional>

namespace platform::screens {
class Screens;
}

namespace vesk {

// The borderless window of the notch panel and the strip: never the program's main window, shown
// without taking the focus, placed by frames in y-up points. The owner sets its level and desktop
// traits through the windows area.
class QuickPanelWindow final : public QWidget {
    Q_OBJECT

public:
    QuickPanelWindow(const platform::screens::Screens& screens, const QString& title);

    // Called when the user presses Escape in the window.
    std::function<void()> dismiss;
    // When true, frames are used as set, also over the desktop's top panel; when false a frame is
    // moved down below the top of its screen's visible frame.
    bool usesExplicitFrame = false;

    // Whether the window may take the keyboard focus. Change it while the window is hidden.
    bool allowsKey() const { return m_allowsKey; }
    void setAllowsKey(bool allows);
    bool canBecomeKeyWindow() const { return m_allowsKey; }
    bool canBecomeMainWindow() const { return false; }

    // The frame as `setFrame` would set it.
    vesk::Rect constrainFrameRect(const vesk::Rect& proposed) const;
    // The frame last set, in y-up points.
    vesk::Rect frame() const { return m_frame; }
    void setFrame(const vesk::Rect& frame);

    // Shows the window in front without taking the focus.
    void orderFrontRegardless();
    // Shows it in front and gives it the keyboard focus where it may take it.
    void makeKeyAndOrderFront();
    void orderOut();
    bool isKeyWindow() const;

    void setContentView(QWidget* view);
    QWidget* contentView() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const platform::screens::Screens& m_screens;
    bool m_allowsKey = true;
    vesk::Rect m_frame;
    QWidget* m_content = nullptr;
};

} // namespace vesk
