#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class QImage;
class QRect;
class QWidget;

namespace platform {
class Services;
}

namespace platform::windows {

// Where a window stands among the others, lowest first: below ordinary windows, ordinary, floating
// panels, the status strip, pop-up menus.
enum class Level { below, normal, floating, status, popUp };

constexpr auto vesk_raw_names(Level)
{
    return std::array{std::pair{Level::below, "below"}, std::pair{Level::normal, "normal"},
        std::pair{Level::floating, "floating"}, std::pair{Level::status, "status"}, std::pair{Level::popUp, "popUp"}};
}

// What a program asked of one top-level window.
struct WindowTraits {
    Level level = Level::normal;
    // Joins all desktops (spaces) and stays put when the desktop changes.
    bool allDesktops = false;
    bool skipsTaskbar = false;
    // Left out of pagers and window cycling.
    bool skipsPager = false;
    // Showing the window does not take the focus from the window that has it.
    bool nonActivating = false;
    // The compositor blurs what lies behind the window, where it offers that.
    bool blursBehind = false;

    bool operator==(const WindowTraits&) const = default;
};

// Puts pictures straight onto one widget's place in its window, past Qt's repaint and backing
// store, the way video sinks show frames: for content that changes with every frame.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Hands `draw` a picture of `pixels` device pixels, premultiplied, to fill whole, then puts it
    // over the widget. False, drawing nothing, where it cannot be put now (the widget not shown,
    // `pixels` not its size, the server lacking the means); the caller then repaints the usual way.
    virtual bool present(QSize pixels, const std::function<void(QImage& picture)>& draw) = 0;

    // The size `present` expects for `widget` at `ratio` device pixels a point.
    static QSize pixelsOf(const QWidget& widget, double ratio);
};

// Window behaviour that Qt 6.4 cannot express: levels, all desktops, taskbar and pager entries.
// Main thread only. Each setter records the wish and applies the whole set at once; the backend
// keeps applying it when the window is shown again, since the window manager drops such states
// when a window is hidden. Where the desktop cannot do it, the wish is recorded and nothing happens.
class Windows : public QObject {
    Q_OBJECT

public:
    ~Windows() override;

    void setLevel(QWidget& window, Level level);
    void setAllDesktops(QWidget& window, bool on);
    void setSkipsTaskbar(QWidget& window, bool on);
    void setSkipsPager(QWidget& window, bool on);
    void setNonActivating(QWidget& window, bool on);
    void setBlursBehind(QWidget& window, bool on);

    // The traits asked for the window; the defaults for a window never asked about.
    WindowTraits traits(const QWidget& window) const;

    // Whether a compositing manager runs, so the clear pixels of a translucent window show what lies
    // behind it rather than black.
    bool compositing() const { return m_compositing; }
    // While no compositor runs the window is cut to `outline` of its size, made again on each resize;
    // an empty function drops the shape.
    void setOutline(QWidget& window, std::function<QPainterPath(const QSizeF&)> outline);

    // Keeps Qt's idea of where the top-level stands true once it is shown: Qt can miss the window
    // manager's word on where a reparented window went and keep it at the origin, which sends
    // presses in a graphics view to the wrong item. Asking again changes nothing.
    void keepPlaced(QWidget& window);

    // The desktop's pixels within `area` (global, in Qt's coordinates) as the screen shows them: what
    // stands in behind a translucent window while nothing composites. Null where they cannot be read.
    virtual QImage desktopPixels(const QRect& area);

    // A presenter for the widget where the backend has one; none otherwise. It must not outlive the
    // widget's application.
    virtual std::unique_ptr<Presenter> presenter(QWidget& widget);

    // Takes the keyboard and the pointer for `window` (shown), so keys and clicks reach this program
    // wherever the pointer is, while events over this program's other windows still reach them.
    // False, holding nothing, where the window system refuses (another program holds a grab) or has
    // no such means. Released by `releaseInput`; the window's destruction also ends it.
    virtual bool grabInput(QWidget& window);
    virtual void releaseInput(QWidget& window);

    // Starts reporting the window's visibility and its closing; asking again changes nothing.
    void watchVisibility(QWidget& window);
    // Whether the window can be seen: mapped, exposed and not minimised. X11 says nothing reliable
    // about other windows covering it, so a covered window counts as seen.
    virtual bool isSeen(const QWidget& window) const;

signals:
    void compositingChanged();
    // `isSeen` of a watched window may have changed.
    void visibilityChanged(QWidget* window);
    // A watched window is about to close.
    void closing(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    explicit Windows(QObject* parent = nullptr);

    // Backends report the compositor here; the outlines follow.
    void setCompositing(bool on);

    // Applies the traits to a top-level window; `previous` is what was applied before.
    virtual void apply(QWidget& window, const WindowTraits& traits, const WindowTraits& previous) = 0;

    // The windows asked about that still exist.
    std::vector<std::pair<QWidget*, WindowTraits>> known() const;

private:
    template <typename Change>
    void change(QWidget& window, Change change);

    void watchHandle(QWidget& window);

    std::map<const QWidget*, std::pair<QPointer<QWidget>, WindowTraits>> m_windows;
    // Until a backend knows better: offscreen and Wayland windows are always composed.
    bool m_compositing = true;
    std::map<const QObject*, QPointer<QWidget>> m_watched; // widgets and their native windows
};

// The backend TALLOWMERE_SIMULATE asks for ("windows"), for the composition root.
std::unique_ptr<Windows> makeWindows(const Services& services);

} // namespace platform::windows
