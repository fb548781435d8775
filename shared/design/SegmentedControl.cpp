/*
 * Builds one checkable button per label in a row and keeps at most one of them checked. Clicks and
 * choose() both end in the chosen signal and leave the selection alone; setSelected is the one
 * place that changes it and updates the buttons' checked states. A style width above 0 switches
 * the layout from fitted segments to equal shares.
 */
#include "shared/design/SegmentedControl.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace vesk {

// A segment paints itself from its checked state. Its empty nextCheckState stops a click from
// toggling that state, while setChecked from the control still works.
class SegmentedControl::Segment final : public QAbstractButton {
public:
    Segment(const QString& label, const Style& style, QWidget* parent)
        : QAbstractButton(parent), m_label(label, style.text), m_style(style)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true); // the selected one reads as checked
        setCursor(Qt::PointingHandCursor);
        // With a set width the label's own width must not count, or longer labels would get more
        // than an equal share.
        if (style.width > 0)
            setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        else
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The padding is the total for both sides: a label 40.3 wide with padding 20 gives 61.
        return {int(std::ceil(m_label.width() + m_style.labelPadding)), int(std::lround(m_style.segmentHeight))};
    }

protected:
    // The owner sets the selection; a press only asks for it.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = Finish::text(environment.scheme);
        if (isChecked()) {
            // The fill goes down before the label, which would otherwise be covered.
            painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), m_style.thumbRadius),
                activeFill(environment.finish, environment.scheme));
            ink = activeInk(environment.finish, environment.scheme);
        }
        m_label.draw(painter, QRectF(rect()), ink);
    }

private:
    FittedText m_label;
    Style m_style;
};

SegmentedControl::SegmentedControl(const QStringList& labels, Style style, QWidget* parent)
    : RoundedGround(Role::hover, style.radius, parent), m_width(style.width)
{
    auto* row = new QHBoxLayout(this);
    const int inset = int(std::lround(style.inset));
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(int(std::lround(style.gap)));
    for (const QString& label : labels) {
        auto* segment = new Segment(label, style, this);
        // Taken before the push_back below, so it equals the segment's position in m_segments.
        const int index = int(m_segments.size());
        connect(segment, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        row->addWidget(segment, style.width > 0 ? 1 : 0);
        m_segments.push_back(segment);
    }
    if (style.width > 0) {
        setMaximumWidth(int(std::lround(style.width)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

// The index must be valid, since the vector's at() throws for one outside the segments.
QString SegmentedControl::text(int index) const
{
    return segment(index)->text();
}

void SegmentedControl::setSelected(std::optional<int> index)
{
    // This comes before the comparison, so with three segments both 3 and -1 count as no
    // selection.
    if (index && (*index < 0 || *index >= count()))
        index.reset();
    if (index == m_selected)
        return;
    m_selected = index;
    // An empty optional equals no index, so clearing the selection unchecks every segment.
    for (int i = 0; i < count(); ++i)
        segment(i)->setChecked(m_selected == i);
    setAccessibleDescription(m_selected ? text(*m_selected) : QString());
}

QSize SegmentedControl::sizeHint() const
{
    // The base hint comes from the row layout. With a set width just its height is kept, and the
    // full width becomes the preferred one.
    QSize hint = RoundedGround::sizeHint();
    if (m_width > 0)
        hint.setWidth(int(std::lround(m_width)));
    return hint;
}

void SegmentedControl::choose(int index)
{
    // An index outside the segments is dropped without a signal.
    if (index >= 0 && index < count())
        emit chosen(index);
}

} // namespace vesk
