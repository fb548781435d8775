/*
 * Records the traits asked of each window and passes a changed record to the backend's apply, and
 * gives Qt-only versions of the operations a backend may override. Every trait setter goes through
 * change(), which creates the record, edits it and calls apply with the old and new values.
 * Records are keyed by widget address and guarded by a QPointer, so traits() and known() pass over
 * widgets that are gone.
 */
#include "platform/windows/Windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace platform::windows {

Windows::Windows(QObject* parent) : QObject(parent) {}

Windows::~Windows() = default;

QSize Presenter::pixelsOf(const QWidget& widget, double ratio)
{
    // Rounds up so that a partly covered pixel is included: 101 points at a ratio of 1.5 make
    // 151.5, hence 152 pixels.
    return QSize(int(std::ceil(widget.width() * ratio)), int(std::ceil(widget.height() * ratio)));
}

QImage Windows::desktopPixels(const QRect& area)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        // The centre decides the screen, so an area that straddles two screens is read from one of
        // them.
        if (!screen->geometry().contains(area.center()))
            continue;
        // grabWindow(0) counts from the screen's corner: with a screen at (1920, 0), an area at
        // (2000, 100) becomes (80, 100).
        const QRect local = area.translated(-screen->geometry().topLeft());
        return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
    }
    return {};
}

std::unique_ptr<Presenter> Windows::presenter(QWidget&)
{
    return nullptr;
}

bool Windows::grabInput(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return false;
    if (!handle->setKeyboardGrabEnabled(true))
        return false;
    if (!handle->setMouseGrabEnabled(true)) {
        // The keyboard is given back, so that false means nothing is held.
        handle->setKeyboardGrabEnabled(false);
        return false;
    }
    return true;
}

void Windows::releaseInput(QWidget& window)
{
    if (QWindow* handle = window.windowHandle()) {
        handle->setMouseGrabEnabled(false);
        handle->setKeyboardGrabEnabled(false);
    }
}

// Edits a window's record through the callable and applies it only if the result differs, so
// repeating a setter costs no request to the backend.
template <typename Change>
void Windows::change(QWidget& window, Change change)
{
    auto it = m_windows.find(&window);
    // A null pointer here means the record belonged to an earlier widget at this address; its
    // traits must not pass to the new one, which starts from the defaults.
    if (it == m_windows.end() || !it->second.first) {
        it = m_windows.insert_or_assign(&window, std::pair{QPointer<QWidget>(&window), WindowTraits{}}).first;
        // A later window may reuse the address; forget this one when it goes.
        connect(&window, &QObject::destroyed, this, [this, key = &window] { m_windows.erase(key); });
    }
    const WindowTraits previous = it->second.second;
    change(it->second.second);
    if (it->second.second != previous)
        apply(window, it->second.second, previous);
}

void Windows::setLevel(QWidget& window, Level level)
{
    change(window, [level](WindowTraits& t) { t.level = level; });
}

void Windows::setAllDesktops(QWidget& window, bool on)
{
    change(window, [on](WindowTraits& t) { t.allDesktops = on; });
}

void Windows::setSkipsTaskbar(QWidget& window, bool on)
{
    change(window, [on](WindowTraits& t) { t.skipsTaskbar = on; });
}

void Windows::setSkipsPager(QWidget& window, bool on)
{
    change(window, [on](WindowTraits& t) { t.skipsPager = on; });
}

void Windows::setNonActivating(QWidget& window, bool on)
{
    change(window, [on](WindowTraits& t) { t.nonActivating = on; });
}

void Windows::setBlursBehind(QWidget& window, bool on)
{
    change(window, [on](WindowTraits& t) { t.blursBehind = on; });
}

WindowTraits Windows::traits(const QWidget& window) const
{
    const auto it = m_windows.find(&window);
    return it == m_windows.end() || !it->second.first ? WindowTraits{} : it->second.second;
}

// The order follows the map's keys, which are addresses, so a caller that needs a meaningful order
// must sort.
std::vector<std::pair<QWidget*, WindowTraits>> Windows::known() const
{
    std::vector<std::pair<QWidget*, WindowTraits>> result;
    for (const auto& [key, entry] : m_windows) {
        if (entry.first)
            result.emplace_back(entry.first.data(), entry.second);
    }
    return result;
}

namespace {

// The window's child: on each exposure tells the native window again where the widget stands.
class Placement final : public QObject {
    Q_OBJECT

public:
    explicit Placement(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("vesk-window-placement"));
        // Creates the native window if there is none yet, so that there is a handle to filter.
        m_window.winId();
        if (QWindow* handle = m_window.windowHandle())
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWindow* handle = m_window.windowHandle();
        if (watched == handle && event->type() == QEvent::Expose && m_window.isVisible()) {
            const QPoint place = m_window.geometry().topLeft();
            // Only a real difference is sent on, so ordinary exposures cause no move.
            if (handle->position() != place)
                handle->setPosition(place);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

} // namespace

void Windows::keepPlaced(QWidget& window)
{
    // Child widgets are left alone, and an existing Placement child makes a second call do
    // nothing.
    if (!window.isWindow() || window.findChild<Placement*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new Placement(window);
}

} // namespace platform::windows

#include "Windows.moc"
