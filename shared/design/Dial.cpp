/*
 * Draws a round gauge and turns mouse, keyboard and accessibility input into calls to the change
 * handler. Whether m_change is set decides everything interactive: without it the dial takes no
 * focus, starts no drag and reports itself as a graphic. A drag keeps its own level in
 * m_dragValue, which shownLevel() prefers to the reading until the button is released. Arrow keys
 * and adjust actions go through step() and start from that shown level. Levels are fractions,
 * turned into percent for texts and the accessibility interface.
 */
#include "shared/design/Dial.h"

#include "shared/Measures.h"
#include "shared/design/GraphiteFaces.h"
#include "shared/design/InstrumentDialFace.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Reads everything live from the widget, so the role and the interfaces offered follow the dial
// when its handler is set or removed.
class DialAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DialAccessible(Dial* dial) : QAccessibleWidget(dial, QAccessible::Dial) {}

    Dial* dial() const { return static_cast<Dial*>(widget()); }

    QAccessible::Role role() const override
    {
        return dial()->adjustable() ? QAccessible::Slider : QAccessible::Graphic;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A compact read-only dial is decoration beside its tile's own text.
        if (!dial()->adjustable() && dial()->property("compact").toBool())
            s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return dial()->accessibleLabel();
        if (t == QAccessible::Description || t == QAccessible::Value)
            return dial()->accessibleValue();
        return QAccessibleWidget::text(t);
    }
    // The face is one element: its parts are not announced.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (!dial()->adjustable())
            return QAccessibleWidget::interface_cast(type);
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override
    {
        const auto level = dial()->shownLevel();
        // An unknown level becomes an invalid variant, which keeps it apart from a real 0.
        return level ? QVariant(Measures::percent(*level)) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double percent = value.toDouble(&ok);
        // A value that does not convert to a number is ignored; 45 is requested as 0.45.
        if (ok)
            dial()->request(percent / 100.0);
    }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    // Matches the 0.05 that Dial::adjust() adds or takes away.
    QVariant minimumStepSize() const override { return 5; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            dial()->adjust(1);
        else if (name == decreaseAction())
            dial()->adjust(-1);
    }
};

// Qt passes the meta-object's class name, so the namespace is part of the match. Returning null
// leaves the object to other factories.
QAccessibleInterface* dialFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("vesk::Dial") && object && object->isWidgetType())
        return new DialAccessible(static_cast<Dial*>(object));
    return nullptr;
}

} // namespace

Dial::Dial(
    Module module, InstrumentReading reading, double size, bool compact, bool graphite, Change change, QWidget* parent)
    : QWidget(parent),
      m_module(module),
      m_reading(std::move(reading)),
      m_size(size),
      m_compact(compact),
      m_graphite(graphite),
      m_change(std::move(change))
{
    // A static local is initialised once, so all dials share one installed factory.
    static const bool installed = [] {
        QAccessible::installFactory(dialFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Rounding up keeps a fractional size whole: 41.5 gets a 42-pixel widget, while hit tests and
    // faces still use 41.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    // DialAccessible::state() reads this property.
    setProperty("compact", compact);
    // Hovering needs move events while no button is pressed.
    setMouseTracking(true);
    applyInteraction();
}

void Dial::setReading(InstrumentReading reading)
{
    if (reading == m_reading)
        return;
    m_reading = std::move(reading);
    update();
}

void Dial::setChange(Change change)
{
    m_change = std::move(change);
    applyInteraction();
    update();
}

void Dial::applyInteraction()
{
    setFocusPolicy(m_change ? Qt::StrongFocus : Qt::NoFocus);
    // Removing the handler in mid-drag has to end the drag, or the left-over m_dragValue would go
    // on hiding the reading.
    if (!m_change) {
        m_dragValue.reset();
        m_dragging = false;
        m_hovering = false;
        if (hasFocus())
            clearFocus();
    }
}

std::optional<double> Dial::shownLevel() const
{
    return m_dragValue ? m_dragValue : m_reading.fraction;
}

QString Dial::shownLabel() const
{
    if (m_dragValue)
        return QString::number(Measures::percent(*m_dragValue)) + u'%';
    return m_reading.value;
}

QString Dial::accessibleLabel() const
{
    if (m_change)
        return QStringLiteral("Output volume dial");
    return tr("%1, %2").arg(title(m_module), m_reading.value);
}

QString Dial::accessibleValue() const
{
    if (!m_change)
        return {};
    const auto level = shownLevel();
    if (!level)
        return QStringLiteral("Unavailable");
    return tr("%1 percent").arg(Measures::percent(*level));
}

void Dial::request(double level)
{
    // Unlike step(), this needs no current level, so it also works while the reading has no
    // fraction.
    if (m_change)
        m_change(Measures::clamp(level));
}

void Dial::adjust(int direction)
{
    if (direction != 0)
        step(direction > 0 ? 0.05 : -0.05);
}

void Dial::step(double delta)
{
    const auto current = shownLevel();
    // Without a known level there is nothing to add the step to.
    if (!m_change || !current)
        return;
    m_change(Measures::clamp(*current + delta));
}

QSize Dial::sizeHint() const
{
    return size();
}

bool Dial::insideCircle(QPointF point) const
{
    const double r = m_size / 2;
    // The corners of the square widget do not count: at size 100 the point (10, 10) lies about
    // 56.6 from the centre, beyond the radius of 50.
    return std::hypot(point.x() - r, point.y() - r) <= r;
}

void Dial::dragTo(QPointF point)
{
    const double dx = point.x() - m_size / 2, dy = point.y() - m_size / 2;
    // A dead zone about the hub.
    if (std::hypot(dx, dy) < 0.14 * m_size)
        return;
    const auto level = Measures::dialValue(dx, dy);
    if (!level)
        return;
    // The first point of a drag has no earlier level to compare with and may land anywhere, which
    // is how a click sets the level. After that, going from 0.97 to 0.02 is a jump of 0.95 and is
    // refused, and 0.500 to 0.502 is too small to bother the handler with.
    if (m_dragValue) {
        const double jump = std::abs(*level - *m_dragValue);
        // Across the gap at the bottom the level does not leap to the other end; a step of
        // exactly 0.9 still counts, whatever rounding the angle brought.
        if (jump > 0.9 + 1e-9 || jump < 0.003)
            return;
    }
    // Stored before the handler runs, so a reading set from inside it does not replace the dragged
    // level on screen.
    m_dragValue = *level;
    update();
    m_change(*level);
}

void Dial::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    update();
}

void Dial::mousePressEvent(QMouseEvent* event)
{
    if (!m_change || event->button() != Qt::LeftButton || !insideCircle(event->position())) {
        // The base class ignores the press, which lets it travel on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    setFocus(Qt::MouseFocusReason);
    dragTo(event->position());
    event->accept();
}

void Dial::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_change)
        return;
    if (m_dragging)
        dragTo(event->position());
    // A drag may leave the circle and end the hover; m_dragValue still keeps the dial engaged.
    setHovering(insideCircle(event->position()));
}

void Dial::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    // The reading shows again from here, so the dial falls back to its old level unless the change
    // has come back as a new reading.
    m_dragValue.reset();
    update();
}

void Dial::leaveEvent(QEvent*)
{
    setHovering(false);
}

void Dial::keyPressEvent(QKeyEvent* event)
{
    if (!m_change) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        step(-0.02);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        step(0.02);
        break;
    default:
        // Keys the dial does not use go to the base class, so that a parent can still handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Dial::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus ring is part of the painting, so gaining or losing focus needs a repaint.
    update();
}

void Dial::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void Dial::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_graphite) {
        // The status face is for a network dial with no level at all; a fraction or a drag brings
        // back the gauge.
        if (m_module == Module::network && !m_dragValue && !m_reading.fraction)
            GraphiteStatusFace{m_module, m_reading, m_size}.paint(painter, environment);
        else {
            const GraphiteDialFace face{m_size, shownLevel(), shownLabel(), engaged()};
            m_body.paint(painter, size(), face.engaged, [&](QPainter& body) { face.paintBody(body); });
            face.paintMoving(painter, environment);
        }
    } else {
        // The disc and the hub stand still while the level moves between them.
        const InstrumentDialFace face{
            m_module, m_reading, m_size, shownLevel(), shownLabel(), m_compact, bool(m_change)};
        const std::uint64_t look = std::uint64_t(environment.scheme);
        // Disc and hub need separate layers because the gauge is painted between them: a single
        // one would either cover the gauge or lie wholly beneath it.
        m_body.paint(painter, size(), look, [&](QPainter& body) { face.paintBody(body, environment); });
        face.paintGauge(painter, environment);
        m_hub.paint(painter, size(), look, [&](QPainter& hub) { face.paintHub(hub, environment); });
        face.paintCentre(painter, environment);
    }
    // Painted last, so that no part of the face covers the ring.
    if (m_change && focused()) {
        QColor ring = m_graphite ? QColor(Qt::white) : Finish::text(environment.scheme);
        ring.setAlphaF(0.8f);
        Shapes::strokeInsideEllipse(painter, QRectF(0, 0, m_size, m_size), QPen(ring, 1.5));
    }
}

} // namespace vesk
