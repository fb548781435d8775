/*
 * Sizes and paints a push button that holds an optional symbol and a text label. The size hints
 * and the painting measure with the same font size, padding and symbol gap, so a change to one has
 * to reach the others. Setters that alter the label's extent call updateGeometry() to make the
 * layout ask for the hints again. Painting then fits the label to whatever width was granted,
 * through availableLabelWidth() and shownText(). Colours come from the view environment at each
 * paint and are not stored.
 */
#include "shared/design/ControlButton.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

ControlButton::ControlButton(const QString& text, bool prominent, bool small, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent), m_small(small)
{
    setText(text);
    setFont(Fonts::font(fontSize(), QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void ControlButton::setProminent(bool prominent)
{
    if (prominent == m_prominent)
        return;
    m_prominent = prominent;
    // Prominence changes colours and border but no measure, so a repaint is enough.
    update();
}

void ControlButton::setSmall(bool small)
{
    if (small == m_small)
        return;
    m_small = small;
    // fontSize() reads m_small, so the font can only be chosen after the flag has changed.
    setFont(Fonts::font(fontSize(), QFont::DemiBold));
    updateGeometry();
    update();
}

void ControlButton::setSymbol(const QString& name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

void ControlButton::setLabelWidth(double width)
{
    m_labelWidth = width;
    updateGeometry();
}

void ControlButton::setKeptPrefix(int characters)
{
    m_keptPrefix = std::max(0, characters);
    // Fixed holds the button at its hint; Preferred lets a layout squeeze it towards
    // minimumSizeHint().
    setSizePolicy(m_keptPrefix > 0 ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

double ControlButton::symbolGap() const
{
    return !m_symbol.isEmpty() && !text().isEmpty() ? 5 : 0;
}

double ControlButton::opacity() const
{
    // Checked before the pressed state, so disabled wins when both hold.
    if (!isEnabled())
        return 0.43;
    return isDown() ? 0.72 : 1.0;
}

QSize ControlButton::sizeHint() const
{
    const FittedText label(text(), TextStyle{fontSize(), QFont::DemiBold});
    const double symbolSide = m_symbol.isEmpty() ? 0 : Symbols::side(fontSize());
    // A set label width replaces the measured symbol, gap and text together. A regular button with
    // a 40-point label and no symbol is 40 + 2 * 13 = 66 wide; with a label width of 60 it is 86.
    const double content = m_labelWidth > 0 ? m_labelWidth : label.width() + symbolSide + symbolGap();
    const double width = content + 2 * horizontalPadding();
    const double height = std::max(label.height(), symbolSide) + 2 * verticalPadding();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize ControlButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (m_keptPrefix <= 0 || m_keptPrefix >= text().size())
        return whole;
    const TextStyle style{fontSize(), QFont::DemiBold};
    const double symbolSide = m_symbol.isEmpty() ? 0 : Symbols::side(fontSize());
    const double kept = FittedText(text().left(m_keptPrefix) + QChar(0x2026), style).width();
    const double width = kept + symbolSide + symbolGap() + 2 * horizontalPadding();
    // The prefix with its ellipsis can be wider than the full text when only a narrow letter is
    // left out, so the minimum is capped at the full hint.
    return QSize(std::min(whole.width(), int(std::ceil(width))), whole.height());
}

double ControlButton::availableLabelWidth() const
{
    const double symbolSide = m_symbol.isEmpty() ? 0 : Symbols::side(fontSize());
    return std::max(0.0, width() - 2 * horizontalPadding() - symbolSide - symbolGap());
}

QString ControlButton::shownText() const
{
    const TextStyle style{fontSize(), QFont::DemiBold};
    const FittedText label(text(), style);
    const double available = availableLabelWidth();
    // The 0.01 absorbs rounding, so a label that just fits is not split in two.
    if (m_keptPrefix <= 0 || m_keptPrefix >= text().size() || label.width() <= available + 0.01)
        return label.shown(available);
    const FittedText kept(text().left(m_keptPrefix), style);
    // Only the rest of the text is shortened. With 100 available and a prefix 60 wide, the rest
    // has to fit in 40; once the prefix alone fills the room, the rest gets 0.
    return kept.text() + FittedText(text().mid(m_keptPrefix), style).shown(std::max(0.0, available - kept.width()));
}

void ControlButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void ControlButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void ControlButton::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    const QRectF bounds = rect();
    const QColor ink =
        m_prominent ? activeInk(environment.finish, environment.scheme) : Finish::text(environment.scheme);
    // Under the pointer a plain button lifts from the hover grey to the line grey, one step
    // further from the ground in either scheme.
    const QColor fill = m_prominent ? activeFill(environment.finish, environment.scheme)
        : m_hovered && isEnabled()  ? Finish::line(environment.scheme)
                                    : Finish::hover(environment.scheme);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole button, border included, fades together.
    painter.setOpacity(opacity());
    painter.fillPath(Shapes::continuousRoundedRect(bounds, cornerRadius), fill);
    if (!m_prominent)
        Shapes::strokeInsideRoundedRect(
            painter, bounds, cornerRadius, Shapes::borderPen(Finish::line(environment.scheme), 1));

    const FittedText label(shownText(), TextStyle{fontSize(), QFont::DemiBold});
    const double symbolSide = m_symbol.isEmpty() ? 0 : Symbols::side(fontSize());
    const double labelWidth = std::min(label.width(), availableLabelWidth());
    // Symbol, gap and label are centred as one group: in a width of 100, a symbol of 16, a gap of
    // 5 and a label of 39 make 60, so drawing starts at 50 - 30 = 20.
    double x = bounds.center().x() - (symbolSide + symbolGap() + labelWidth) / 2;
    if (!m_symbol.isEmpty()) {
        Symbols::draw(painter, m_symbol, QRectF(x, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide), ink,
            QFont::DemiBold);
        x += symbolSide + symbolGap();
    }
    if (!text().isEmpty())
        label.draw(painter, QRectF(x, bounds.top(), labelWidth, bounds.height()), ink, Qt::AlignLeft);
}

} // namespace vesk
