/*
 * Hosts the player content in one of two ways: as a direct child at scale 1, or through a graphics
 * scene and view at other scales. Setting the content picks the way and moves the same widget
 * between them, so the scene, view and proxy pointers are either all set or all null. The static
 * helpers follow the path from an embedded widget back to its real window and its place on screen.
 */
#include "app/desktop-music/DesktopMusicWindow.h"

#include "app/desktop-music/DesktopMusicPlayer.h"
#include "platform/windows/Windows.h"
#include "shared/design/Shapes.h"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace vesk {

DesktopMusicWindow::DesktopMusicWindow(
    DesktopMusicLayout layout, double scale, platform::windows::Windows* windows, QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_content(content ? content : new QWidget),
      m_windows(windows)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("desktop-music"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Needed before setContent: at scale 1 with no view yet, hostDirectly returns at once and
    // relies on the content being a child already.
    m_content->setParent(this);
    setContent(layout, scale);
    // Asking for the id creates the native window now, before it is handed to keepPlaced.
    winId();
    if (m_windows)
        m_windows->keepPlaced(*this);
}

DesktopMusicWindow::~DesktopMusicWindow() = default;

void DesktopMusicWindow::setContent(DesktopMusicLayout layout, double scale)
{
    const Size unscaled = vesk::size(layout);
    if (m_windows) {
        // The outline is cut in window pixels, so the radius grows with the scale, while the
        // content below keeps its unscaled size.
        const double radius = DesktopMusicPlayer::cornerRadius(layout) * scale;
        m_windows->setOutline(*this,
            [radius](const QSizeF& size) { return Shapes::continuousRoundedRect(QRectF(QPointF(), size), radius); });
    }
    m_content->setFixedSize(qRound(unscaled.width), qRound(unscaled.height));
    if (scale == 1) {
        hostDirectly();
        return;
    }
    hostScaled();
    m_proxy->setTransformOriginPoint(0, 0);
    m_proxy->setScale(scale);
    // Matches the scaled content: a 300 by 100 layout at scale 1.5 gets a scene of 450 by 150.
    m_scene->setSceneRect(0, 0, unscaled.width * scale, unscaled.height * scale);
}

void DesktopMusicWindow::hostDirectly()
{
    if (!m_view)
        return;
    // Takes the content back first; a proxy deletes the widget it still holds when the scene goes.
    m_proxy->setWidget(nullptr);
    // Later, as the view may be delivering the click that asked for this.
    m_view->hide();
    m_view->deleteLater();
    m_scene->deleteLater();
    // Cleared at once, though deletion comes later, so that resizing or a new hostScaled does not
    // use the old objects.
    m_view = nullptr;
    m_scene = nullptr;
    m_proxy = nullptr;
    m_content->setParent(this);
    m_content->move(0, 0);
    // Changing the parent hides a widget, so it must be shown again.
    m_content->show();
}

void DesktopMusicWindow::hostScaled()
{
    // A change between two scales keeps the view; setContent then only adjusts the proxy and
    // scene.
    if (m_view)
        return;
    // A scene accepts only a widget without a parent.
    m_content->setParent(nullptr);
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("desktop-music-player"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setGeometry(rect());
    m_proxy = m_scene->addWidget(m_content);
    m_view->show();
}

void DesktopMusicWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

// Embedded content is its own top-level widget, so window() stops there; the scene's first view
// leads on to the window on screen.
QWidget* DesktopMusicWindow::hostOf(const QWidget& view)
{
    QWidget* root = view.window();
    const QGraphicsProxyWidget* proxy = root->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
        return root;
    return proxy->scene()->views().constFirst()->window();
}

// Maps from the view to its root, then through proxy, scene and viewport to the screen. At scale
// 2, a 10 by 10 view at (20, 5) covers (40, 10) with size 20 by 20 in the scene. Without a hosting
// view, the root maps directly.
QRect DesktopMusicWindow::globalRect(const QWidget& view)
{
    QWidget* root = view.window();
    const QRect inRoot(view.mapTo(root, QPoint(0, 0)), view.size());
    const QGraphicsProxyWidget* proxy = root->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
        return QRect(root->mapToGlobal(inRoot.topLeft()), inRoot.size());
    const QGraphicsView* host = proxy->scene()->views().constFirst();
    const QRectF inScene = proxy->mapToScene(QRectF(inRoot)).boundingRect();
    const QRect bounds = host->viewportTransform().mapRect(inScene).toRect();
    return QRect(host->viewport()->mapToGlobal(bounds.topLeft()), bounds.size());
}

} // namespace vesk
