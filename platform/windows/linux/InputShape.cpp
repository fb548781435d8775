#include "platform/windows/InputShape.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace platform::windows {

namespace {

// The window's child that gives it its input shape again when it is shown, mapped or resized. A
// window manager that frames the window (openbox) copies the shape to its frame only when told of
// a change after it took the window in; Qt sets the shape before, so it is said again once the
// window is mapped, else the frame would catch the clicks the window lets through.
class InputOutline final : public QObject, public QAbstractNativeEventFilter {
public:
    InputOutline(QWidget& window, std::function<QPainterPath(const QSizeF&)> path)
        : QObject(&window), m_window(window), m_path(std::move(path))
    {
        setObjectName(QStringLiteral("vesk-window-input-outline"));
        window.installEventFilter(this);
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~InputOutline() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        m_window.removeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !m_window.windowHandle())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY
            && reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == xcb_window_t(m_window.winId()))
            apply();
        return false;
    }

    void apply()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection() || !m_window.windowHandle() || m_window.size().isEmpty())
            return;
        // The outline is in points; the window's pixels may be more.
        const double ratio = m_window.devicePixelRatioF();
        QTransform scale;
        scale.scale(ratio, ratio);
        const QRegion region(scale.map(m_path(QSizeF(m_window.size()))).toFillPolygon().toPolygon());
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& rect : region)
            rects.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
        xcb_shape_rectangles(x11->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
            xcb_window_t(m_window.winId()), 0, 0, uint32_t(rects.size()), rects.data());
        xcb_flush(x11->connection());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            apply();
        return false;
    }

private:
    QWidget& m_window;
    std::function<QPainterPath(const QSizeF&)> m_path;
};

} // namespace

void setInputOutline(QWidget& window, std::function<QPainterPath(const QSizeF&)> outline)
{
    // By name: the class has no meta-object of its own to find it by.
    delete window.findChild<QObject*>(QStringLiteral("vesk-window-input-outline"), Qt::FindDirectChildrenOnly);
    if (outline)
        (new InputOutline(window, std::move(outline)))->apply();
}

} // namespace platform::windows
