#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "shared/Geometry.h"

#include <QWidget>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;

namespace platform::windows {
class Windows;
}

namespace vesk {

// The desktop player's window: a frameless tool window that never takes the focus or raises its
// program. Its one view hosts the player content at the layout's unscaled size and scales it about
// the top-left corner, which Qt widgets cannot do by themselves; at scale 1 the content is the
// window's own child instead, as every paint through the view costs a whole scene pass. Without a
// compositor the window is cut to the player's rounded body, since its clear corners would show black.
class DesktopMusicWindow final : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Desktop Music");

    // `windows` cuts the window to its body while no compositor runs; without it nothing is cut.
    // The window hosts `content` (it takes it), or an empty view without one.
    DesktopMusicWindow(DesktopMusicLayout layout, double scale, platform::windows::Windows* windows = nullptr,
        QWidget* content = nullptr);
    ~DesktopMusicWindow() override;

    // Shows the content at the layout's size times `scale`; the window's own size is set apart.
    void setContent(DesktopMusicLayout layout, double scale);
    QWidget& content() const { return *m_content; }
    // The top-level window that shows `view`: through the hosting view when the view lies in a
    // window's content, else the view's own window.
    static QWidget* hostOf(const QWidget& view);
    // Where `view` lies on screen, in global Qt coordinates, scaled as it is shown.
    static QRect globalRect(const QWidget& view);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void hostDirectly();
    void hostScaled();

    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QWidget* m_content;
    QGraphicsProxyWidget* m_proxy = nullptr;
    platform::windows::Windows* m_windows;
};

} // namespace vesk
