/*
 * Lays out and paints a row whose title takes one line and whose value wraps in the width left
 * over. valueBounds() does the wrapping for both heightForWidth() and paintEvent(), so the height
 * asked of the layout matches what is drawn. The setters update the accessible texts too and ask
 * for a new layout, since either text can change the wrapping.
 */
#include "shared/design/DetailRow.h"

#include "shared/design/Fonts.h"
#include "shared/design/ViewEnvironment.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QFont titleFont()
{
    return Fonts::font(13);
}
QFont valueFont()
{
    return Fonts::font(13, QFont::Medium);
}

} // namespace

DetailRow::DetailRow(const QString& title, const QString& value, QWidget* parent)
    : QWidget(parent), m_title(title), m_value(value)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(title);
    setAccessibleDescription(value);
}

void DetailRow::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void DetailRow::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    updateGeometry();
    update();
}

QRectF DetailRow::valueBounds(double width) const
{
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    // A width of 300 with a title of 80 leaves 300 - 80 - 14 - 16 = 190 for the value. The floor
    // of 1 keeps the rectangle valid when the title takes everything.
    const double room = std::max(1.0, width - titleWidth - minimumGap - 2 * spacing);
    // The height of 1e6 is in effect unlimited, so only the width shapes the text.
    return QFontMetricsF(valueFont()).boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap | Qt::AlignRight, m_value);
}

QSize DetailRow::sizeHint() const
{
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    const double valueWidth = QFontMetricsF(valueFont()).horizontalAdvance(m_value);
    const double lineHeight = QFontMetricsF(titleFont()).height();
    // The preferred width holds the value unwrapped on one line.
    return QSize(int(std::ceil(titleWidth + minimumGap + 2 * spacing + valueWidth)),
        int(std::ceil(lineHeight + 2 * verticalPadding)));
}

int DetailRow::heightForWidth(int width) const
{
    // The title's line sets the least height, for a value that is empty or shorter.
    const double lines = std::max(QFontMetricsF(titleFont()).height(), valueBounds(width).height());
    return int(std::ceil(lines + 2 * verticalPadding));
}

void DetailRow::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF titleMetrics(titleFont());
    // Both texts start on the same first baseline.
    painter.setFont(titleFont());
    painter.setPen(Finish::secondary(environment.scheme));
    painter.drawText(QPointF(0, verticalPadding + titleMetrics.ascent()), m_title);

    const QRectF bounds = valueBounds(width());
    // Only the size of the measured bounds is used: a value 120 wide in a row of 300 starts at
    // 180.
    const QRectF box(width() - bounds.width(), verticalPadding, bounds.width(), bounds.height());
    painter.setFont(valueFont());
    painter.setPen(Finish::text(environment.scheme));
    painter.drawText(box, Qt::TextWordWrap | Qt::AlignRight | Qt::AlignTop, m_value);
}

} // namespace vesk
