/*
 * Draws a row of equally wide segments and reports presses on them without changing its own
 * selection. A press is matched to a segment, choose emits its value, and the highlight moves only
 * once the owner calls setValue. Painting and hit testing share the same segment rectangles, so
 * what is drawn is what can be pressed.
 */
#include "app/focus/SegmentedPicker.h"

#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk {

namespace {

const TextStyle segmentStyle{12, QFont::Medium};

} // namespace

SegmentedPicker::SegmentedPicker(std::vector<std::int64_t> values, QString unit, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_unit(std::move(unit))
{
    setMaximumWidth(int(maximumWidth));
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString SegmentedPicker::text(std::size_t segment) const
{
    // The unit follows the number directly, so any space must be part of it. An index out of range
    // throws here, whereas choose ignores it.
    return QString::number(m_values.at(segment)) + m_unit;
}

void SegmentedPicker::setValue(std::int64_t value)
{
    // If a value occurs twice, the first segment holding it is selected. Nothing is emitted from
    // here, so an owner may call this while handling chosen without causing a loop.
    const auto found = std::find(m_values.begin(), m_values.end(), value);
    const auto selected = found == m_values.end() ? std::nullopt : std::optional(std::size_t(found - m_values.begin()));
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(m_selected ? text(*m_selected) : QString());
    update();
}

void SegmentedPicker::choose(std::size_t segment)
{
    if (segment < m_values.size())
        emit chosen(m_values[segment]);
}

QSize SegmentedPicker::sizeHint() const
{
    return {int(maximumWidth), int(height)};
}

QRectF SegmentedPicker::segment(std::size_t index) const
{
    // At a width of 290, four values get 72.5 each, so index 1 spans 72.5 to 145. The minimum of 1
    // avoids dividing by zero when there are no values.
    const double each = double(width()) / double(std::max<std::size_t>(1, m_values.size()));
    return QRectF(each * double(index), 0, each, height);
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    // Neighbouring rectangles share an edge that both contain; the first match wins, so a press
    // exactly there goes to the left segment.
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (segment(i).contains(event->position()))
            return choose(i);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(track, Finish::hover(environment.scheme));
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const QRectF box = segment(i);
        QColor ink = Finish::text(environment.scheme);
        if (m_selected == i) {
            QPainterPath thumb;
            // The inset of 2 takes the track's radius of 7 down to 5, which keeps the two curves
            // parallel.
            thumb.addRoundedRect(box.adjusted(2, 2, -2, -2), 5, 5);
            painter.fillPath(thumb, activeFill(environment.finish, environment.scheme));
            ink = activeInk(environment.finish, environment.scheme);
        }
        FittedText(text(i), segmentStyle).draw(painter, box, ink);
    }
}

} // namespace vesk
