/*
 * Lets the user draw one rectangle with the mouse or the keys and reports it through completed(),
 * with no value for a cancel. m_start is set from press to release and marks a drag; m_selection
 * holds the rectangle in points counted up from the lower left corner. Qt counts down from the
 * top, so viewPoint() converts input and toWidget() converts for painting. Drags and arrow keys
 * change the rectangle through setSelection(), which repaints only what differs, and paintEvent()
 * redraws from the stored state.
 */
#include "app/pet/BoundarySurface.h"

#include "shared/design/FittedText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const TextStyle instructionStyle{15, QFont::Medium};

// The dimming: 30 % black over the surface.
const QColor dimming = QColor::fromRgbF(0, 0, 0, 0.3f);

// The corners may come in either order, so a drag can go any way: from (50, 80) to (20, 100) gives
// origin (20, 80) and size 30 by 20.
Rect spanned(Point a, Point b)
{
    return Rect::make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

} // namespace

BoundarySurface::BoundarySurface(bool dock, QWidget* parent) : QWidget(parent), m_dock(dock)
{
    setObjectName(QStringLiteral("widget-boundary-canvas"));
    setAccessibleName(QStringLiteral("Mark Desktop Widget"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QString BoundarySurface::describe(const Rect& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(QString::number(rect.origin.x), QString::number(rect.origin.y), QString::number(rect.size.width),
            QString::number(rect.size.height));
}

QString BoundarySurface::instruction() const
{
    QString lead;
    if (m_tooSmall)
        lead = QStringLiteral("Select a larger area");
    else if (m_dock)
        lead = QStringLiteral("Drag between the ends of the panel");
    else
        lead = QStringLiteral("Drag around a desktop widget");
    return lead + QStringLiteral("  ·  Arrows to move  ·  Shift+arrows to resize  ·  Return to save  ·  Esc");
}

void BoundarySurface::setBackdrop(QImage backdrop)
{
    m_backdrop = std::move(backdrop);
    update();
}

void BoundarySurface::clear()
{
    m_start.reset();
    m_selection.reset();
    m_tooSmall = false;
    setAccessibleValue(QString());
    update();
}

// Flips y: on a surface 1000 high, widget y 200 becomes 800.
Point BoundarySurface::viewPoint(QPointF position) const
{
    return {position.x(), double(height()) - position.y()};
}

// The upper edge is maxY here but the origin in Qt: on a surface 1000 high, a rectangle from y 300
// to 400 starts at widget y 600.
QRectF BoundarySurface::toWidget(const Rect& rect) const
{
    return {rect.minX(), double(height()) - rect.maxY(), rect.width(), rect.height()};
}

// What the keys act on. With nothing drawn it is a centred rectangle of the default size, which is
// not stored until an arrow key changes it.
Rect BoundarySurface::working() const
{
    if (m_selection)
        return *m_selection;
    return Rect::make(width() / 2.0 - defaultSize.width / 2, height() / 2.0 - defaultSize.height / 2, defaultSize.width,
        defaultSize.height);
}

void BoundarySurface::setAccessibleValue(const QString& value)
{
    setAccessibleDescription(value);
}

void BoundarySurface::setSelection(const std::optional<Rect>& selection)
{
    // The outline's half width and its antialiasing reach 3 points either side of the edge; inside
    // both rectangles, clear before and after, nothing changes.
    const auto grown = [this](const std::optional<Rect>& rect, int by) {
        return rect ? QRegion(toWidget(*rect).adjusted(-by, -by, by, by).toAlignedRect()) : QRegion();
    };
    // Widening a 200 by 100 rectangle to 210 repaints a band around the edges and the strip by the
    // right edge, but not the shared inside. On a full-screen surface this keeps a drag cheap.
    const QRegion same = grown(m_selection, -3).intersected(grown(selection, -3));
    const QRegion region = grown(m_selection, 3).united(grown(selection, 3)).subtracted(same);
    // Assigned only after the region is built, which needs the old rectangle; otherwise the old
    // outline would stay on screen.
    m_selection = selection;
    update(region);
}

void BoundarySurface::focusInEvent(QFocusEvent*)
{
    // Nothing shows the focus: a full-screen repaint for it would only slow the opening.
}

void BoundarySurface::focusOutEvent(QFocusEvent*) {}

void BoundarySurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    activateWindow();
    setFocus(Qt::MouseFocusReason);
    m_start = viewPoint(event->position());
    setAccessibleValue(QStringLiteral("Drawing"));
    m_selection.reset();
    m_tooSmall = false;
    // The whole surface is repainted, since the old selection vanishes and the instruction may
    // change too, which setSelection() would not cover.
    update();
}

void BoundarySurface::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_start)
        return;
    setSelection(spanned(*m_start, viewPoint(event->position())));
}

void BoundarySurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_start) {
        // The release point closes the rectangle, so a click without a move still gives a
        // selection, of size zero.
        setSelection(spanned(*m_start, viewPoint(event->position())));
        m_start.reset();
    }
    bool accepted = false;
    if (m_selection) {
        setAccessibleValue(QStringLiteral("Selection ") + describe(*m_selection));
        const double shorter = std::min(m_selection->width(), m_selection->height());
        const double longer = std::max(m_selection->width(), m_selection->height());
        // A panel may be a thin strip, so only its longer side is measured: 600 by 4 counts as
        // 600. Otherwise both sides must reach the minimum, and the same rectangle counts as 4.
        accepted = m_dock ? longer >= panelMinimum : shorter >= areaMinimum;
    }
    if (accepted) {
        emit completed(*m_selection);
        return;
    }
    // The rejected rectangle stays, so the arrows can still work on it. The flag changes the
    // instruction until the next press or clear().
    m_tooSmall = true;
    update();
}

void BoundarySurface::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        emit completed(std::nullopt);
        return;
    }
    // Taken before Return is tested, so Return with nothing drawn reports the centred default.
    const Rect rect = working();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit completed(rect);
        return;
    }
    double dx = 0;
    double dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -nudge;
        break;
    case Qt::Key_Right:
        dx = nudge;
        break;
    case Qt::Key_Down:
        // Points count upwards here, so Down subtracts.
        dy = -nudge;
        break;
    case Qt::Key_Up:
        dy = nudge;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const double boundsWidth = width();
    const double boundsHeight = height();
    Rect next = rect;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Resizing keeps the lower left corner and moves the right and top edges. The minimum is
        // applied last, so it wins even over a smaller surface.
        next.size.width = std::max(areaMinimum, std::min(rect.width() + dx, boundsWidth));
        next.size.height = std::max(areaMinimum, std::min(rect.height() + dy, boundsHeight));
        next.origin = {rect.minX(), rect.minY()};
    } else {
        // Moving keeps the size and stops at the edges: a rectangle 200 wide on a surface 1000
        // wide gets no further right than 800. One larger than the surface is held at 0.
        next.origin.x = std::max(0.0, std::min(rect.minX() + dx, boundsWidth - rect.width()));
        next.origin.y = std::max(0.0, std::min(rect.minY() + dy, boundsHeight - rect.height()));
        next.size = {rect.width(), rect.height()};
    }
    setSelection(next);
    setAccessibleValue(describe(next));
}

void BoundarySurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const bool backdrop = !m_backdrop.isNull();
    // What is exposed, copied in: the desktop under the dimming, or the dimming alone where a
    // compositor shows the desktop through.
    const QRectF exposed = event->rect();
    // Source replaces pixels together with their alpha, so the dimming does not add up over what
    // was there before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop) {
        // The picture may have more pixels than the surface has points: 3840 pixels over 1920
        // points give a scale of 2, so x 100 is read from pixel 200. The floor of 1 avoids a
        // division by zero.
        const double sx = m_backdrop.width() / std::max(1.0, bounds.width());
        const double sy = m_backdrop.height() / std::max(1.0, bounds.height());
        painter.drawImage(exposed, m_backdrop,
            QRectF(exposed.x() * sx, exposed.y() * sy, exposed.width() * sx, exposed.height() * sy));
        // Back to blending, or the dimming below would replace the picture instead of darkening
        // it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.fillRect(exposed, dimming);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);

    if (m_selection) {
        const QRectF cut = toWidget(*m_selection);
        if (backdrop) {
            // Without a compositor the clear pixels would show black: the picture shows undimmed.
            const double sx = m_backdrop.width() / std::max(1.0, bounds.width());
            const double sy = m_backdrop.height() / std::max(1.0, bounds.height());
            painter.drawImage(cut, m_backdrop, QRectF(cut.x() * sx, cut.y() * sy, cut.width() * sx, cut.height() * sy));
        } else {
            // Transparent pixels blended over the dimming would change nothing; they have to
            // replace it to open the hole.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(cut, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        QPainterPath outline;
        outline.addRoundedRect(cut, 10, 10);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }

    // The pill's top edge lies 96 points below the top, as its bottom does above the y-up origin.
    if (event->rect().top() > 100)
        return;
    const FittedText text(instruction(), instructionStyle);
    const double textWidth = text.width();
    const double textHeight = text.height();
    // The lower edge stays at 96 and the pill grows upwards: text 18 high gives a pill 36 high,
    // from y 60 to 96. The padding is 16 at each side and 9 above and below.
    const QRectF pill(
        bounds.center().x() - textWidth / 2 - 16, 96 - (textHeight + 18), textWidth + 32, textHeight + 18);
    QPainterPath ground;
    ground.addRoundedRect(pill, 14, 14);
    painter.fillPath(ground, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.94f));
    text.draw(painter, QRectF(pill.x() + 16, pill.y() + 9, textWidth, textHeight), Qt::white, Qt::AlignLeft);
}

} // namespace vesk
