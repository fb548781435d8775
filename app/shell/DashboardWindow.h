#pragma once

#include "shared/Geometry.h"

#include <QMainWindow>

#include <functional>
#include <optional>

namespace platform::defaults {
class Defaults;
}
namespace platform::screens {
class Screens;
}

namespace vesk {

// The dashboard's window: decorated by the window manager, closing only hides it, and its frame is
// kept in the defaults (in y-up points) under its autosave name, moved or resized.
class DashboardWindow final : public QMainWindow {
    Q_OBJECT

public:
    static inline const QString identifier = QStringLiteral("dashboard");
    static inline const QString title = QStringLiteral("Tallowmere");
    static inline const QString autosaveName = QStringLiteral("TallowmereDashboard");
    static constexpr Size contentSize{1080, 760};
    static constexpr Size minimumContentSize{840, 620};

    DashboardWindow(
        platform::defaults::Defaults& defaults, platform::screens::Screens& screens, QWidget* parent = nullptr);

    // Restores the frame saved under the autosave name; false when there is none (or it no longer
    // lies on any screen).
    bool restoreFrame();
    // Centres the window on the main screen's visible frame.
    void center();
    // The window's content frame in y-up points.
    Rect frame() const;
    std::optional<Rect> savedFrame() const;

    // When it says so, closing iconifies the window instead: its taskbar entry stays and brings it back.
    std::function<bool()> iconifiesOnClose;

signals:
    // The window is closing (it stays and can be shown again).
    void willClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void saveFrame();

    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    bool m_restored = false; // nothing is saved before the first placement
};

} // namespace vesk
