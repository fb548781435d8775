/*
 * Supplies the labels, buttons, panels and collapsible group that the inspectors are assembled
 * from. The custom-painted pieces look up the colour scheme each time they draw, so they hold no
 * colours of their own. Labels keep their ink in the palette instead: a dynamic property records
 * which ink a label wants, and both its own painting and `recolor` bring the palette in line with
 * the scheme.
 */
#include "app/mydesk/DeskInspectorKit.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Holds true for secondary ink and false for primary. Its mere presence marks a label made by this
// kit, which is what `recolor` tests.
const char* const inkProperty = "desk-ink-secondary";

ColorScheme schemeOf(const QWidget* view)
{
    return ViewEnvironment::of(view).scheme;
}

QColor inkOf(const QLabel& label, ColorScheme scheme)
{
    return label.property(inkProperty).toBool() ? Finish::secondary(scheme) : Finish::text(scheme);
}

void paintInk(QLabel& label, ColorScheme scheme)
{
    const QColor ink = inkOf(label, scheme);
    // Setting a palette asks for a repaint, and this also runs from within paintEvent, so a label
    // that already has the right ink is left alone.
    if (label.palette().color(QPalette::WindowText) == ink)
        return;
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ink);
    label.setPalette(palette);
}

// A label that takes its ink from its window's scheme whenever it is drawn.
class InkLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Comes before the base class paints, because QLabel takes its text colour from the
        // palette; a new scheme thus shows in this same pass.
        paintInk(*this, schemeOf(this));
        QLabel::paintEvent(event);
    }
};

} // namespace

namespace deskKit {

QLabel* label(const QString& text, const QFont& font, bool secondary, QWidget* parent)
{
    auto* line = new InkLabel(text, parent);
    line->setFont(font);
    // Has to be set before paintInk below, since a missing property reads as false and would give
    // primary ink.
    line->setProperty(inkProperty, secondary);
    // Text with markup in it is shown literally; QLabel would otherwise detect rich text by
    // itself.
    line->setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button's text role.
    line->setForegroundRole(QPalette::WindowText);
    paintInk(*line, schemeOf(parent));
    return line;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* line = label(text, Fonts::font(11), true, parent);
    line->setWordWrap(true);
    return line;
}

QWidget* field(const QString& title, QWidget* content, QWidget* parent)
{
    auto* field = new QWidget(parent);
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* heading = label(title, Fonts::font(12, QFont::Medium), true, field);
    heading->setWordWrap(true);
    column->addWidget(heading);
    // The field becomes the parent of the content and deletes it along with itself.
    content->setParent(field);
    column->addWidget(content);
    return field;
}

// A const at namespace scope is private to its file by default; the extern declaration in the
// header is what lets other files link to this one.
const SegmentedControl::Style segments{TextStyle{12}, 22, 16, 2, 2, 7, 5, 280};

void recolor(QWidget& root, ColorScheme scheme)
{
    // Searches all depths below the root but not the root itself, and skips labels without the
    // kit's property.
    for (QLabel* line : root.findChildren<QLabel*>())
        if (line->property(inkProperty).isValid())
            paintInk(*line, scheme);
}

} // namespace deskKit

DeskSquareButton::DeskSquareButton(
    const QString& symbol, const QString& title, double side, double pointSize, bool bordered, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_side(side), m_pointSize(pointSize), m_bordered(bordered)
{
    setToolTip(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize DeskSquareButton::sizeHint() const
{
    return QSizeF(m_side, m_side).toSize();
}

void DeskSquareButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(this);
    // Set before any drawing, so fill, border and symbol fade together. Disabled wins over
    // pressed: 0.43 whether or not the button is down.
    painter.setOpacity(isEnabled() ? (isDown() ? 0.72 : 1.0) : 0.43);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(square, Finish::hover(scheme));
    if (m_bordered) {
        painter.setPen(QPen(Finish::line(scheme), 1));
        // Half a pixel of inset keeps the 1-wide pen inside the widget: at side 28 the line's
        // centre runs from 0.5 to 27.5 and its ink covers 0 to 28. The radius shrinks by the same
        // half, from 7 to 6.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    }
    const double side = Symbols::side(m_pointSize);
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    Symbols::draw(painter, m_symbol, box, Finish::text(scheme), m_bordered ? QFont::Medium : QFont::Normal);
}

DeskGround::DeskGround(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

void DeskGround::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, Finish::surface(schemeOf(this)));
}

DeskLinkButton::DeskLinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    // Set only here, so whoever changes the text later has to change the accessible name too.
    setAccessibleName(text);
    setFont(Fonts::font(13));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DeskLinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // toSize rounds to the nearest whole number, and the 2 extra points keep that from cutting the
    // text: an advance of 40.3 becomes 42.3, then 42.
    return QSizeF(metrics.horizontalAdvance(text()) + 2, metrics.height() + 2).toSize();
}

void DeskLinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Environment environment = ViewEnvironment::of(this);
    painter.setOpacity(isEnabled() ? (isDown() ? 0.72 : 1.0) : 0.43);
    painter.setPen(accent(environment.finish, environment.scheme));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

DeskDisclosure::DeskDisclosure(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toggle = new QToolButton(this);
    m_toggle->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"))); // no mnemonic
    m_toggle->setAccessibleName(title);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setFont(Fonts::font(13));
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    m_body = new QWidget(this);
    m_content = new QVBoxLayout(m_body);
    // The gap under the toggle belongs to the body, and the outer column has no spacing, so a
    // collapsed group leaves no empty strip.
    m_content->setContentsMargins(0, 10, 0, 0);
    m_content->setSpacing(12);
    column->addWidget(m_body);
    m_body->hide();
    // Listens to `clicked`, which setChecked does not emit. Calling setExpanded from code
    // therefore changes the view without sending this class's `toggled` signal.
    connect(m_toggle, &QToolButton::clicked, this, [this](bool on) {
        setExpanded(on);
        emit toggled(on);
    });
}

void DeskDisclosure::setExpanded(bool expanded)
{
    // Flag, check mark, arrow and body change together here, so code that opens the group should
    // not check the toggle directly.
    m_expanded = expanded;
    m_toggle->setChecked(expanded);
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
}

} // namespace vesk
