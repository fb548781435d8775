/*
 * Insets one content widget evenly and paints a diagonal two-colour gradient with an inside border
 * behind it. The constructor fixes the layout, while paintEvent reads the finish and scheme afresh
 * and hands the ground to a LayerCache, together with the size, a packed number for the look and
 * the code that draws it.
 */
#include "shared/design/Panel.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

Panel::Panel(QWidget* content, bool lifted, double padding, QWidget* parent)
    : QWidget(parent), m_content(content), m_lifted(lifted), m_padding(padding)
{
    auto* layout = new QVBoxLayout(this);
    // Layout margins are whole pixels, so a padding of 22.5 insets by 23 while padding() still
    // reports 22.5.
    const int inset = int(std::lround(padding));
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
    // Maximum makes the height hint an upper limit, so spare vertical room goes to other widgets.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

std::pair<QColor, QColor> Panel::gradient(bool lifted, VeskFinish finish, ColorScheme scheme)
{
    // Lifted is tested first and so overrides the finish.
    if (lifted)
        return {Finish::hover(scheme), Finish::surface(scheme)};
    if (finish == VeskFinish::graphite && scheme == ColorScheme::dark)
        return {chassis(finish), Finish::base(scheme)};
    return {Finish::surface(scheme), Finish::base(scheme)};
}

void Panel::paintEvent(QPaintEvent* event)
{
    const Environment environment = ViewEnvironment::of(this);
    QPainter painter(this);
    // Everything the drawing depends on besides the size must be in this number. Lifted takes bit
    // 0, the scheme bit 1 and the finish the bits above: finish 2, scheme 1 and lifted give 8 + 2
    // + 1 = 11.
    const std::uint64_t look =
        std::uint64_t(environment.finish) << 2 | std::uint64_t(environment.scheme) << 1 | m_lifted;
    m_ground.paint(
        painter, size(), look,
        [&](QPainter& ground) {
            const QRectF bounds = rect();
            const auto [first, second] = gradient(m_lifted, environment.finish, environment.scheme);
            QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
            fill.setColorAt(0, first);
            fill.setColorAt(1, second);
            ground.setRenderHint(QPainter::Antialiasing);
            ground.fillPath(Shapes::continuousRoundedRect(bounds, cornerRadius), fill);
            Shapes::strokeInsideRoundedRect(
                ground, bounds, cornerRadius, Shapes::borderPen(Finish::line(environment.scheme), 1));
        },
        event->rect());
}

} // namespace vesk
