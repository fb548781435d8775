/*
 * Measures and paints the text and symbol parts of tiles. In TileText, heightForWidth() and
 * paintEvent() both break text through wrappedLines(), so the height asked for matches the lines
 * painted at the same width; a single line is painted through FittedText instead. Colours are read
 * from the environment at each paint, so no scheme is stored here.
 */
#include "app/panel/TileParts.h"

#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vesk {

namespace {

QFont exactFont(const TextStyle& style)
{
    return Fonts::font(style.size, style.weight, style.design);
}

} // namespace

// Breaks fall between words, or inside a word too long for the width. `lines` must be at least 1,
// since the test for the last line never matches 0 and wrapping would then go on without a limit.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the line, so it comes before its length is read and
        // before the next line is created.
        line.setLineWidth(width);
        if (out.size() + 1 == lines) {
            // The last line gets all the text that remains, not just what fits, so elidedText()
            // can tell that something is cut. With two lines allowed, the first is kept as wrapped
            // and the second (1 + 1 == 2) is elided.
            out << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

TileText::TileText(const QString& text, TextStyle style, Ink ink, int lines, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style), m_ink(ink), m_lines(std::max(1, lines))
{
    setAccessibleName(text);
    // Wrapped lines take the height they need at the width given; a fixed height would hold them to
    // one line's.
    QSizePolicy policy(QSizePolicy::Preferred, m_lines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_lines > 1);
    setSizePolicy(policy);
}

void TileText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// The size of the text on one unwrapped line, even when several are allowed. Fractions round up,
// as a truncated width would cut text that should just fit.
QSize TileText::sizeHint() const
{
    const FittedText line(m_text, m_style);
    return {int(std::ceil(line.width())), int(std::ceil(line.height()))};
}

QSize TileText::minimumSizeHint() const
{
    // A cut text may shrink to its ellipsis.
    return {int(std::ceil(FittedText(QStringLiteral("…"), m_style).width())), sizeHint().height()};
}

int TileText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(exactFont(m_style));
    const auto count = std::max<qsizetype>(1, wrappedLines(m_text, exactFont(m_style), width, m_lines).size());
    // Rounded up after multiplying: two lines spaced 17.3 apart need 34.6, so 35.
    return int(std::ceil(double(count) * metrics.lineSpacing()));
}

void TileText::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    const QColor ink = m_ink == Ink::text ? Finish::text(environment.scheme) : Finish::secondary(environment.scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_lines == 1) {
        const FittedText line(m_text, m_style);
        line.drawAtBaseline(painter, 0, (height() - line.height()) / 2 + line.ascent(), width(), ink);
        return;
    }
    const QFont font = exactFont(m_style);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ink);
    // drawText() places text by its baseline, so the first line starts one ascent below the top.
    double baseline = metrics.ascent();
    for (const QString& line : wrappedLines(m_text, font, width(), m_lines)) {
        painter.drawText(QPointF(0, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

SymbolButton::SymbolButton(const QString& symbol, const QString& title, QSizeF frame, double pointSize, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_frame(frame), m_pointSize(pointSize)
{
    setAccessibleName(title);
    setToolTip(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize SymbolButton::sizeHint() const
{
    return m_frame.toSize();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    QColor ink = Finish::text(environment.scheme);
    // Disabled is tested first, so it wins over pressed.
    if (!isEnabled())
        ink.setAlphaF(0.43f);
    else if (isDown())
        ink.setAlphaF(0.72f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = Symbols::side(m_pointSize);
    const QRectF box(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    Symbols::draw(painter, m_symbol, box, ink, QFont::DemiBold);
}

void clearLayout(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, because the deferred deletion would leave the old widget visible
            // beside its replacement until then.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // A nested layout is its own item: its contents are emptied here, and the delete below
            // then frees the layout itself.
            clearLayout(*inner);
        }
        delete item;
    }
}

} // namespace vesk
