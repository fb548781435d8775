/*
 * Hosts the face in a top-level window through a graphics scene, so that scaling is a view
 * transform and the face never sees it. The owner sets a frame in y-up points; it is kept as
 * given, converted to Qt's space for the window, and divided by the scale to size the face.
 * Changes of frame, window size or configuration end in fitFace. Points go the other way, from
 * face to screen, through faceToGlobal.
 */
#include "app/bar/DesktopBarPanel.h"

#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarFace.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {

// Position and size are rounded separately, so a fractional position cannot change the size: x
// 10.4 with width 100.4 gives 10 and 100.
QRect whole(const QRectF& r)
{
    return QRect(static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
        static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
}

} // namespace

DesktopBarPanel::DesktopBarPanel(
    DesktopBarController& bar, VeskModel& model, QuickPanelController& panel, Platform platform)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_bar(bar),
      m_screens(platform.screens),
      m_windows(platform.windows)
{
    setWindowTitle(QStringLiteral("Tallowmere Desktop Bar"));
    setAccessibleName(windowTitle());
    setObjectName(QStringLiteral("vesk-desktop-bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_windows.setAllDesktops(*this, true);
    m_windows.setSkipsTaskbar(*this, true);
    m_windows.setSkipsPager(*this, true);
    m_windows.setNonActivating(*this, true);
    m_windows.keepPlaced(*this);
    // The scale is read whenever the outline is asked for, so the radius follows it: 18 at scale
    // 1.5 gives 27, matching the magnified corners the face paints.
    m_windows.setOutline(*this, [this](const QSizeF& size) {
        QPainterPath path;
        const double radius = cornerRadius * m_bar.scale();
        path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
        return path;
    });

    auto* scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(scene, this);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setBackgroundBrush(Qt::NoBrush);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m_view->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because a scene accepts only top-level widgets; the proxy from
    // addWidget then owns the face.
    m_face = new DesktopBarFace(bar, model, panel, DesktopBarFace::Platform{platform.clock, platform.screens});
    m_face->setGlobalMapping([this](QPointF p) { return faceToGlobal(p); });
    QGraphicsProxyWidget* proxy = scene->addWidget(m_face);
    proxy->setPos(0, 0);
    // Connected after the face made its own connection to this signal, so the face updates its
    // modules first and is then fitted to the scale.
    connect(&bar, &DesktopBarController::configurationChanged, this, &DesktopBarPanel::fitFace);
}

DesktopBarPanel::~DesktopBarPanel() = default;

void DesktopBarPanel::setFrame(const Rect& frame)
{
    // Stored before the geometry changes, because setGeometry may deliver a resize event at once
    // and fitFace reads this frame.
    m_frame = frame;
    setGeometry(whole(m_screens.space().toQt(frame)));
    // Called explicitly as well, since Qt sends no resize event when the size is unchanged and
    // delays it while the window is hidden.
    fitFace();
}

void DesktopBarPanel::setFrameOrigin(Point origin)
{
    m_frame.origin = origin;
    // The whole frame is converted, not just the origin: turning y-up into Qt's y-down needs the
    // height to find the top edge. The size stays, so no refit is needed.
    move(whole(m_screens.space().toQt(m_frame)).topLeft());
}

void DesktopBarPanel::setLevel(DesktopBarMode mode)
{
    m_windows.setLevel(
        *this, mode == DesktopBarMode::dock ? platform::windows::Level::floating : platform::windows::Level::below);
}

void DesktopBarPanel::orderFront()
{
    show();
}

void DesktopBarPanel::orderOut()
{
    hide();
}

QPointF DesktopBarPanel::faceToGlobal(QPointF point) const
{
    // At scale 1.5 the face point (7, 14) lies 10.5 right of and 21 below the window's top left
    // corner.
    return QPointF(geometry().topLeft()) + point * m_bar.scale();
}

void DesktopBarPanel::resizeEvent(QResizeEvent*)
{
    fitFace();
}

void DesktopBarPanel::fitFace()
{
    const double s = m_bar.scale();
    // Prefers the unrounded frame that was set and uses the widget's size until there is one. A
    // window of 900 by 96 at scale 1.5 gives a face of 600 by 64, which the transform magnifies
    // back to fill the window. The scale must not be zero.
    const QSizeF window = m_frame.size.width > 0 ? QSizeF(m_frame.size.width, m_frame.size.height) : QSizeF(size());
    const QSizeF face(window.width() / s, window.height() / s);
    m_view->setGeometry(rect());
    m_face->resize(face.toSize());
    m_view->scene()->setSceneRect(QRectF(QPointF(0, 0), face));
    m_view->setTransform(QTransform::fromScale(s, s));
}

} // namespace vesk
