/*
 * Cuts a window to an outline while nothing composites, and leaves it uncut otherwise. setOutline
 * hangs a filter object on the window as its child, which recomputes the mask on each resize and
 * each compositingChanged. setCompositing is where that signal starts, so a backend's report
 * reaches the outlines through it.
 */
#include "platform/windows/Windows.h"

#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QWidget>

namespace platform::windows {

namespace {

// The window's child: cuts it anew when it is resized or the compositor comes or goes.
class Outline final : public QObject {
    Q_OBJECT

public:
    Outline(QWidget& window, const Windows& windows, std::function<QPainterPath(const QSizeF&)> path)
        : QObject(&window), m_window(window), m_windows(&windows), m_path(std::move(path))
    {
        setObjectName(QStringLiteral("vesk-window-outline"));
        window.installEventFilter(this);
        connect(&windows, &Windows::compositingChanged, this, [this] { apply(m_window.size()); });
    }

    ~Outline() override { m_window.removeEventFilter(this); }

    void apply(const QSize& size)
    {
        // An empty size gives no usable shape, so the mask is cleared until a resize brings a real
        // one.
        if (!m_windows || m_windows->compositing() || size.isEmpty())
            m_window.clearMask();
        else
            m_window.setMask(QRegion(m_path(QSizeF(size)).toFillPolygon().toPolygon()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Resize)
            apply(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

private:
    QWidget& m_window;
    QPointer<const Windows> m_windows;
    std::function<QPainterPath(const QSizeF&)> m_path;
};

} // namespace

void Windows::setOutline(QWidget& window, std::function<QPainterPath(const QSizeF&)> outline)
{
    // The old outline goes first, so two filters never set competing masks on one window.
    delete window.findChild<Outline*>(QString(), Qt::FindDirectChildrenOnly);
    if (!outline) {
        window.clearMask();
        return;
    }
    (new Outline(window, *this, std::move(outline)))->apply(window.size());
}

void Windows::setCompositing(bool on)
{
    if (on == m_compositing)
        return;
    // Stored before the signal, because the outlines read compositing() while handling it.
    m_compositing = on;
    emit compositingChanged();
}

} // namespace platform::windows

#include "WindowOutlines.moc"
