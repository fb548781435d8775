/*
 * Draws the custom cursors and decides which view shows which one. Text and move areas set their
 * cursor once and enter a process-wide list; a pointer area filters the application's events and,
 * for a mouse position, looks through that list for an area of its window before falling back to
 * its own view. A left click starts a chain of timed steps, and each step changes the frame and
 * applies the cursor again at the last known position. Everything here touches widgets and shared
 * lists without locks, so it belongs on the GUI thread.
 */
#include "shared/design/VeskCursor.h"

#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace vesk {

namespace {

// Points of spread for each frame; the image table and the clamp in `cursor` both count on three
// entries.
constexpr std::array<double, 3> spreads{0, 1.25, 2.5};

QPainterPath accessory(VeskCursorStyle style)
{
    QPainterPath path;
    switch (style) {
    case VeskCursorStyle::pointer:
        break;
    case VeskCursorStyle::text:
        // Caps and stems of a text beam above and below the mark.
        path.moveTo(13, 4), path.lineTo(19, 4);
        path.moveTo(16, 4), path.lineTo(16, 11);
        path.moveTo(13, 28), path.lineTo(19, 28);
        path.moveTo(16, 28), path.lineTo(16, 21);
        break;
    case VeskCursorStyle::move:
        path.moveTo(12, 6), path.lineTo(16, 2), path.lineTo(20, 6);
        path.moveTo(12, 26), path.lineTo(16, 30), path.lineTo(20, 26);
        break;
    }
    return path;
}

QPixmap cursorImage(VeskCursorStyle style, double spread)
{
    constexpr double scale = 2;
    QPixmap pixmap(int(32 * scale), int(32 * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (!painter.isActive())
        return pixmap;
    painter.setRenderHint(QPainter::Antialiasing);
    // The 18-point square is centred on (16, 16), the hot spot given in `images`. At the widest
    // frame the mark reaches about 2.5 points beyond it, still inside the 32-point image.
    const QPainterPath mark = TelvarMark{spread}.path(QRectF(7, 7, 18, 18));
    const QPainterPath extra = accessory(style);
    QPainterPath both = mark;
    both.addPath(extra);
    // A dark halo around both, the mark filled white over it, then the accessory in white.
    painter.strokePath(both, QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(mark, Qt::white);
    painter.strokePath(extra, QPen(Qt::white, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return pixmap;
}

const std::array<std::array<QCursor, 3>, 3>& images()
{
    // Built on the first call, because pixmaps need a running application. The enum value of a
    // style is its row, so another style needs a larger table as well as an entry in the loop.
    static const auto table = [] {
        std::array<std::array<QCursor, 3>, 3> cursors;
        for (VeskCursorStyle style : {VeskCursorStyle::pointer, VeskCursorStyle::text, VeskCursorStyle::move})
            for (std::size_t frame = 0; frame < spreads.size(); ++frame)
                cursors[std::size_t(style)][frame] = QCursor(cursorImage(style, spreads[frame]), 16, 16);
        return cursors;
    }();
    return table;
}

// Every text and move area in a window; areas that go away leave empty pointers behind.
QList<QPointer<VeskCursorArea>>& alternateRegions()
{
    static QList<QPointer<VeskCursorArea>> regions;
    return regions;
}

// The part of a view its ancestors leave visible, in global coordinates.
QRect visibleRect(const QWidget& view)
{
    QRect rect(view.mapToGlobal(QPoint(0, 0)), view.size());
    // The walk includes the window itself. A view scrolled wholly out of sight ends with an empty
    // rectangle, which contains no point.
    for (const QWidget* w = view.parentWidget(); w; w = w->parentWidget())
        rect &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return rect;
}

// Copies of one table cursor share its pixmap and therefore its cache key, so no pixels need
// comparing.
bool sameCursor(const QCursor& a, const QCursor& b)
{
    return a.pixmap().cacheKey() == b.pixmap().cacheKey();
}

} // namespace

QCursor cursor(VeskCursorStyle style, int frame)
{
    return images()[std::size_t(style)][std::size_t(std::clamp(frame, 0, 2))];
}

VeskCursorArea::VeskCursorArea(QWidget& view, VeskCursorStyle style, platform::clock::Clock& clock)
    : QObject(&view), m_view(view), m_style(style), m_clock(clock)
{
    m_view.setCursor(cursor(style, 0));
    if (style == VeskCursorStyle::pointer) {
        // Without tracking, the view would get move events only while a button is held.
        m_view.setMouseTracking(true);
        qApp->installEventFilter(this);
    } else {
        alternateRegions().removeAll(nullptr);
        alternateRegions().append(this);
    }
}

VeskCursorArea::~VeskCursorArea()
{
    m_animation.cancel();
    // Pointers to this object are cleared later, in the QObject destructor, so here the area still
    // has to be removed by its address.
    alternateRegions().removeAll(this);
    alternateRegions().removeAll(nullptr);
}

bool VeskCursorArea::eventFilter(QObject* watched, QEvent* event)
{
    // Only pointer areas filter, and they watch the whole application: they see every click.
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Kept for the later animation steps, which run from the clock and have no event to take a
        // position from.
        m_mouse = mouse->globalPosition().toPoint();
        m_knowsMouse = true;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            animateClick(watched, m_mouse);
        else if (event->type() == QEvent::MouseMove && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_view.window())
            updatePointer(m_mouse);
        break;
    }
    case QEvent::Hide:
        if (watched == m_view.window()) {
            m_animation.cancel();
            m_frame = 0;
        }
        break;
    default:
        break;
    }
    // Events are only observed; returning true would withhold them from their receivers throughout
    // the application.
    return false;
}

QWidget* VeskCursorArea::target(QPoint global, VeskCursorStyle* style) const
{
    // The list is in order of creation, so where two areas overlap the one made first wins.
    for (const QPointer<VeskCursorArea>& region : alternateRegions()) {
        if (!region || region->m_view.window() != m_view.window() || !region->m_view.isVisible())
            continue;
        if (visibleRect(region->m_view).contains(global)) {
            *style = region->m_style;
            return &region->m_view;
        }
    }
    *style = VeskCursorStyle::pointer;
    return &m_view;
}

void VeskCursorArea::updatePointer(std::optional<QPoint> given)
{
    QWidget* window = m_view.window();
    if (!window || !window->isVisible() || !m_view.isVisible())
        return;
    // The given position comes first, then the last one seen in an event; the system is asked only
    // before any mouse event has arrived.
    const QPoint global = given ? *given : (m_knowsMouse ? m_mouse : QCursor::pos());
    if (!visibleRect(m_view).contains(global))
        return;
    // Another window of this application lying over the point keeps its own cursor. A null result
    // does not count as covered.
    if (QWidget* front = QApplication::topLevelAt(global); front && front != window)
        return;
    VeskCursorStyle style = VeskCursorStyle::pointer;
    QWidget* shown = target(global, &style);
    // The view that showed an animated frame before returns to its resting cursor.
    if (m_applied && m_applied != shown) {
        if (auto* area = m_applied->findChild<VeskCursorArea*>(QString(), Qt::FindDirectChildrenOnly))
            m_applied->setCursor(cursor(area->style(), 0));
    }
    // The current frame goes to whichever view is under the pointer, so an animation carries on
    // when the mouse crosses into another area.
    const QCursor wanted = cursor(style, m_frame);
    if (!sameCursor(shown->cursor(), wanted) || m_applied != shown)
        shown->setCursor(wanted);
    m_applied = shown;
}

void VeskCursorArea::animateClick(QObject* receiver, QPoint global)
{
    // The application filter also sees events sent to objects that are not widgets, so the type is
    // checked before the cast.
    if (!receiver->isWidgetType() || static_cast<QWidget*>(receiver)->window() != m_view.window())
        return;
    if (!visibleRect(m_view).contains(global))
        return;
    if (ViewEnvironment::of(&m_view).reduceMotion)
        return;
    // A click during a running animation starts over at frame 1; without the cancel, the old
    // chain's pending step would mix with the new one.
    m_animation.cancel();
    m_frame = 1;
    updatePointer(global);
    // The chain runs: frame 2 after 26 ms, frame 1 after 70 ms more, frame 0 after another 28 ms,
    // 124 ms in total.
    step(2, 0.026, 1);
}

void VeskCursorArea::step(int frame, double wait, std::optional<int> next)
{
    // The guarded pointer lets a callback that outlives the area return without touching it.
    QPointer<VeskCursorArea> self(this);
    m_animation = m_clock.after(wait, [self, frame, next] {
        if (!self)
            return;
        self->m_frame = frame;
        self->updatePointer(std::nullopt);
        // `next` also selects the wait: 1 waits 70 ms and passes on 0, while 0 waits 28 ms and
        // passes on nothing, which ends the chain.
        if (next)
            self->step(*next, *next == 1 ? 0.070 : 0.028, *next == 1 ? std::optional<int>(0) : std::nullopt);
    });
}

VeskCursorArea& veskCursor(QWidget& view, platform::clock::Clock& clock, VeskCursorStyle style)
{
    // The constructor makes `view` the parent, so the returned reference is valid only as long as
    // the view lives; `clock` is held by reference and must outlive the area.
    return *new VeskCursorArea(view, style, clock);
}

} // namespace vesk
