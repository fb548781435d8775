#pragma once

#include "platform/screens/Screen.h"
#include "shared/Geometry.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace platform::screens {
class Space;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class BoundarySurface;

// One screen's marking window: borderless, left alone by the window manager, over the screen's
// whole frame and above panels and full-screen windows, holding the surface the user draws on.
// Its completion arrives in screen points; it never saves anything itself. Main thread only.
class BoundaryPicker final : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Mark Desktop Widget");

    BoundaryPicker(const platform::screens::Screen& screen, bool dock, platform::windows::Windows& windows,
        const platform::screens::Space& space, QWidget* parent = nullptr);
    ~BoundaryPicker() override;

    const platform::screens::Screen& screen() const { return m_screen; }
    bool dock() const { return m_dock; }
    BoundarySurface& surface() const { return *m_surface; }

    // Shows the window over its screen; where no compositor shows the desktop through, the surface
    // gets the screen's picture taken just before.
    void open();
    // Takes the key focus and the keyboard and pointer; false when the window system refused.
    bool takeInput();
    void closePicker();

signals:
    // A selection in screen points to save, or none to cancel.
    void completed(std::optional<vesk::Rect> selection, const platform::screens::Screen& screen);

private:
    platform::screens::Screen m_screen;
    bool m_dock;
    platform::windows::Windows& m_windows;
    QRectF m_qtFrame;
    BoundarySurface* m_surface;
    bool m_grabbed = false;
};

} // namespace vesk
