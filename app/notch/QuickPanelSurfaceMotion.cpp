// The panel's open and close motion: a slight shrink toward the top centre and a fade.
#include "app/notch/QuickPanelSurface.h"

#include "app/notch/QuickPanelController.h"
#include "shared/design/Animation.h"
#include "shared/design/ViewEnvironment.h"

#include <QGraphicsEffect>
#include <QPainter>

namespace vesk {

namespace {

// At openness 0 the panel is drawn at 98.5 % of its width and 91 % of its height, and at 1 both
// factors are exactly 1. Halfway, scaleY gives 0.91 + 0.09 × 0.5 = 0.955.
constexpr double closedScaleX = 0.985;
constexpr double closedScaleY = 0.91;

// Draws the surface and its children scaled about the top centre and faded.
class OpenEffect final : public QGraphicsEffect {
public:
    explicit OpenEffect(const QuickPanelSurface& surface) : QGraphicsEffect(nullptr), m_surface(surface) {}

protected:
    void draw(QPainter* painter) override
    {
        const double opacity = m_surface.opacity();
        if (opacity <= 0)
            return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        painter->setOpacity(painter->opacity() * opacity);
        // Shifting by half the width, scaling and shifting back keeps the point at the middle of
        // the top edge fixed. On a 400-wide closed panel the left edge moves in by 200 × 0.015 =
        // 3.
        const double top = m_surface.width() / 2.0;
        painter->translate(top, 0);
        painter->scale(m_surface.scaleX(), m_surface.scaleY());
        painter->translate(-top, 0);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    const QuickPanelSurface& m_surface;
};

} // namespace

double QuickPanelSurface::scaleX() const
{
    return closedScaleX + (1 - closedScaleX) * m_openness;
}

double QuickPanelSurface::scaleY() const
{
    return closedScaleY + (1 - closedScaleY) * m_openness;
}

bool QuickPanelSurface::animating() const
{
    return m_animator && !m_animator->idle();
}

void QuickPanelSurface::followExpanded()
{
    // The first call only sets things up: it takes the current state without motion, so a panel
    // that is already expanded does not fade in. The widget owns the effect from here on.
    if (!m_animator) {
        m_animator = std::make_unique<Animator>(m_clock, ViewEnvironment::reduceMotionOf(this));
        setGraphicsEffect(new OpenEffect(*this));
        m_openness = m_controller && m_controller->placement().expanded() ? 1 : 0;
        // Fully open, the surface paints directly instead of through the effect's offscreen copy.
        graphicsEffect()->setEnabled(m_openness < 1);
        return;
    }
    const double target = m_controller && m_controller->placement().expanded() ? 1 : 0;
    // A running motion is cancelled first, so that two never write m_openness together. The new
    // one starts from the value reached, so reversing halfway does not jump.
    if (m_motion)
        m_animator->cancel(m_motion);
    m_motion = 0;
    if (m_openness == target)
        return;
    m_motion = m_animator->animate(
        m_openness, target, Timing::easeOut(0.15),
        [this](double value) {
            m_openness = value;
            if (auto* effect = graphicsEffect()) {
                effect->setEnabled(m_openness < 1);
                effect->update();
            }
        },
        [this] { m_motion = 0; });
}

} // namespace vesk
