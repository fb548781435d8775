/*
 * Measures and paints one line of text with the same style, so the size the layout reserves
 * matches what is drawn.
 */
#include "shared/design/SectionLabel.h"

#include "shared/design/Accessibility.h"
#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

const TextStyle headerStyle{14, QFont::DemiBold};

} // namespace

SectionLabel::SectionLabel(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    markAsHeading(*this);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SectionLabel::sizeHint() const
{
    const FittedText text(m_title, headerStyle);
    // Rounded up because a width of 80.2 in 80 pixels would not fit.
    return QSize(int(std::ceil(text.width())), int(std::ceil(text.height())));
}

void SectionLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FittedText text(m_title, headerStyle);
    // A baseline one ascent down puts the top of the line at the widget's top edge. The widget's
    // current width, which may be below the hint, is the room given to the text.
    text.drawAtBaseline(painter, 0, text.ascent(), width(), Finish::text(ViewEnvironment::of(this).scheme));
}

} // namespace vesk
