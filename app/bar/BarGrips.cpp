/*
 * Two mouse grips that move and scale the bar through its controller, and the interface by which
 * assistive tools read and step the scale. A press records the starting point and tells the
 * controller to begin, moves are worked out from that start and not from the previous move, and
 * the release clears it and tells the controller to finish. This order matters to anyone adding
 * another way to end a drag: the start has to be cleared and the finish call made.
 */
#include "app/bar/BarGrips.h"

#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarPanel.h"
#include "platform/screens/Screens.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Uses the global position, since the grip moves along with the window during a drag and a
// position within the grip would shift under the pointer.
Point pointer(const platform::screens::Screens& screens, const QMouseEvent& event)
{
    return screens.space().fromQt(event.globalPosition());
}

// The resize grip as one adjustable element: its value is the percent, its actions step 0.05.
class ResizeGripAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ResizeGripAccessible(BarResizeHandle* grip) : QAccessibleWidget(grip, QAccessible::Slider) {}

    BarResizeHandle* grip() const { return static_cast<BarResizeHandle*>(widget()); }

    // Qt finds the value interface only through this call. The result is a void pointer, so the
    // cast must come first to give the address of that base class.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return grip()->valueText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            grip()->increment();
        else if (name == decreaseAction())
            grip()->decrement();
    }

    QVariant currentValue() const override { return grip()->percent(); }
    void setCurrentValue(const QVariant&) override {}
    // The range is in percent, as percent() reports it: 160 is a scale of 1.6, and the step of 5
    // below matches the 0.05 of increment().
    QVariant maximumValue() const override { return 160; }
    QVariant minimumValue() const override { return 65; }
    QVariant minimumStepSize() const override { return 5; }
};

// Qt passes the class name with its namespace, so renaming or moving the class means changing this
// string too. Null for other objects leaves them to Qt's other factories.
QAccessibleInterface* resizeGripFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("vesk::BarResizeHandle") && object && object->isWidgetType())
        return new ResizeGripAccessible(static_cast<BarResizeHandle*>(object));
    return nullptr;
}

} // namespace

BarDragHandle::BarDragHandle(DesktopBarController& bar, const platform::screens::Screens& screens, QWidget* parent)
    : QWidget(parent), m_bar(bar), m_screens(screens)
{
    setObjectName(QStringLiteral("desktop-bar-drag"));
    setAccessibleName(QStringLiteral("Move Desktop Bar"));
    setToolTip(QStringLiteral("Drag Desktop Bar"));
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void BarDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.35));
    const double midX = width() / 2.0;
    const double midY = height() / 2.0;
    // Two columns 4 points apart, three rows 5 apart; drawn in y-down, so the rows mirror.
    for (const double dx : {-2.0, 2.0})
        for (const double dy : {-5.0, 0.0, 5.0})
            painter.drawEllipse(QRectF(midX + dx, midY - dy - 1.5, 1.5, 1.5));
}

void BarDragHandle::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_start = pointer(m_screens, *event);
    const auto frame = m_bar.deskFrame();
    // Without a frame there is no origin, and mouseMoveEvent() then ignores the drag.
    m_origin = frame ? std::optional<Point>(frame->origin) : std::nullopt;
    m_bar.beginDragging();
}

void BarDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    DesktopBarPanel* window = m_bar.window();
    if (!m_start || !m_origin || !window)
        return;
    const Point p = pointer(m_screens, *event);
    // Start origin plus total travel: from origin (100, 50), a press at (300, 60) and a pointer at
    // (320, 55) give (120, 45).
    window->setFrameOrigin({m_origin->x + p.x - m_start->x, m_origin->y + p.y - m_start->y});
}

void BarDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_start.reset();
    m_origin.reset();
    // Also runs after a press without a move, so each begin from a press gets its finish on
    // release.
    m_bar.finishDragging();
}

BarResizeHandle::BarResizeHandle(DesktopBarController& bar, const platform::screens::Screens& screens, QWidget* parent)
    : QWidget(parent), m_bar(bar), m_screens(screens)
{
    // A static local runs its initialiser once, so the factory is installed with the first grip
    // and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(resizeGripFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("desktop-bar-resize"));
    setAccessibleName(QStringLiteral("Resize Desktop Bar"));
    setToolTip(QStringLiteral("Drag to resize Desktop Bar"));
    setFocusPolicy(Qt::NoFocus);
    followOrientation();
    connect(&bar, &DesktopBarController::configurationChanged, this, &BarResizeHandle::followOrientation);
}

// Runs at construction and on each configuration change, which keeps both the cursor and the
// spoken percent current.
void BarResizeHandle::followOrientation()
{
    setCursor(m_bar.orientation() == DesktopBarOrientation::vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    setAccessibleDescription(valueText());
}

QString BarResizeHandle::valueText() const
{
    return QString::number(percent()) + QStringLiteral(" percent");
}

// Rounding matters because the product can fall just short: 1.15 * 100 comes to slightly under 115
// in a double, and a plain cast would report 114.
int BarResizeHandle::percent() const
{
    // std::round takes halves away from zero.
    return static_cast<int>(std::round(m_bar.scale() * 100));
}

// A step is complete in itself, so it uses setScale() and not the begin, preview and finish calls
// of a drag.
void BarResizeHandle::increment()
{
    m_bar.setScale(m_bar.scale() + 0.05);
}

void BarResizeHandle::decrement()
{
    m_bar.setScale(m_bar.scale() - 0.05);
}

void BarResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.4), 1));
    const double midX = width() / 2.0;
    const double midY = height() / 2.0;
    // (x − 7, y − 4) to (x + 1, y + 4) with y up, so in y-down the strokes rise to the right.
    painter.drawLine(QPointF(midX - 7, midY + 4), QPointF(midX + 1, midY - 4));
    painter.drawLine(QPointF(midX - 2, midY + 4), QPointF(midX + 6, midY - 4));
}

void BarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_start = pointer(m_screens, *event);
    // Kept for the whole drag, so each preview is added to the scale at the press and previews do
    // not build on one another.
    m_initialScale = m_bar.scale();
    m_bar.beginResizing();
}

void BarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_start)
        return;
    const Point p = pointer(m_screens, *event);
    // Downward grows a vertical bar; y grows upward here.
    const double travel = m_bar.orientation() == DesktopBarOrientation::vertical ? m_start->y - p.y : p.x - m_start->x;
    // Dividing by the unscaled length turns travel into scale: at a length of 400, a travel of 40
    // adds 0.1, which is 40 points of bar.
    m_bar.previewScale(m_initialScale + travel / m_bar.unscaledLength());
}

void BarResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_start.reset();
    m_bar.finishResizing();
}

} // namespace vesk
