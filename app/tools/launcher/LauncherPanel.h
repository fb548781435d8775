#pragma once

#include "shared/Geometry.h"

#include <QWidget>

#include <functional>

namespace platform::screens {
class Screens;
}

namespace vesk {

// The launcher's window: frameless and translucent (the content draws the rounded ground), placed
// by frames in y-up points. It takes the keyboard focus when shown, since the search field types.
class LauncherPanel final : public QWidget {
    Q_OBJECT

public:
    LauncherPanel(const platform::screens::Screens& screens, const QString& title);

    // Called when the user presses Escape in the window.
    std::function<void()> dismiss;

    vesk::Rect frame() const { return m_frame; }
    void setFrame(const vesk::Rect& frame);

    // Shows the window in front and activates it.
    void makeKeyAndOrderFront();
    void orderOut();
    bool isKeyWindow() const { return isActiveWindow(); }

signals:
    // The window lost the keyboard focus it had since it was last shown.
    void resignedKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const platform::screens::Screens& m_screens;
    vesk::Rect m_frame;
    bool m_hadKey = false;
};

} // namespace vesk
