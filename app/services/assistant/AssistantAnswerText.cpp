/*
 * Draws an answer from a text document that the widget lays out, paints and hit-tests itself. A
 * changed answer goes through render(), which refills the document and resets the cached width and
 * the selection; measuring, painting and finding a text position then share layOut(). The
 * selection is a cursor into that document, moved by mouse and keyboard and drawn as a highlight.
 * Copying and opening links are handed to the assistant service, held by a guarded pointer because
 * it may go first.
 */
#include "app/services/assistant/AssistantAnswerText.h"

#include "app/services/assistant/AssistantMarkdown.h"
#include "app/services/assistant/AssistantService.h"
#include "shared/design/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>

#include <cmath>

namespace vesk {

AssistantAnswerText::AssistantAnswerText(
    AssistantService& assistant, double size, bool markdown, double lineSpacing, QWidget* parent)
    : QWidget(parent), m_assistant(&assistant), m_markdown(markdown), m_lineSpacing(lineSpacing), m_turn(QString())
{
    setObjectName(QStringLiteral("assistant-answer"));
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over a link. Plain text has no links to point at.
    setMouseTracking(markdown);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(Fonts::font(size));
    m_document.setUndoRedoEnabled(false);
    m_selection = QTextCursor(&m_document);
}

void AssistantAnswerText::setTurn(const AssistantTurn& turn)
{
    // Compared before m_turn is overwritten. A turn that differs only in other fields keeps its
    // layout and the user's selection.
    const bool changed = turn.answer != m_turn.answer;
    m_turn = turn;
    if (changed)
        render();
}

void AssistantAnswerText::setInk(const QColor& ink, const QColor& link)
{
    if (ink == m_ink && link == m_link)
        return;
    // The link colour is written into the HTML, so a new one needs a render; the ink is applied
    // while painting, so a repaint is enough.
    const bool relink = link != m_link;
    m_ink = ink;
    m_link = link;
    if (relink && m_markdown)
        render();
    update();
}

void AssistantAnswerText::render()
{
    if (m_markdown)
        m_document.setHtml(AssistantMarkdown::html(AssistantMarkdown::parse(m_turn.answer), m_link.name(QColor::HexRgb),
            Fonts::family(Fonts::Design::monospaced), m_lineSpacing));
    else
        m_document.setPlainText(m_turn.answer);
    // No real width equals -1, so the next layOut() sets the text width again.
    m_width = -1;
    // Positions in the old text mean nothing in the new one, so the cursor starts at the beginning
    // with nothing selected.
    m_selection = QTextCursor(&m_document);
    updateGeometry();
    update();
}

void AssistantAnswerText::layOut(int width) const
{
    if (width == m_width)
        return;
    m_width = width;
    m_document.setTextWidth(width);
}

int AssistantAnswerText::heightForWidth(int width) const
{
    // An empty document still measures one line high; an empty answer should take no room.
    if (m_document.isEmpty())
        return 0;
    layOut(width);
    // Rounded up so the last line is not cut: a height of 40.2 becomes 41.
    return int(std::ceil(m_document.size().height()));
}

QSize AssistantAnswerText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 200;
    return {width, heightForWidth(width)};
}

void AssistantAnswerText::paintEvent(QPaintEvent*)
{
    layOut(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text without a colour of its own takes the palette's text colour; links keep the one from
    // their HTML.
    context.palette.setColor(QPalette::Text, m_ink);
    if (m_selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_selection;
        QColor highlight = m_link;
        highlight.setAlphaF(0.35f);
        selection.format.setBackground(highlight);
        context.selections.append(selection);
    }
    context.clip = QRectF(rect());
    m_document.documentLayout()->draw(&painter, context);
}

int AssistantAnswerText::positionAt(QPointF point) const
{
    layOut(width());
    // A fuzzy hit gives the nearest position for a point beside the text, so a drag past a line's
    // end still selects.
    return m_document.documentLayout()->hitTest(point, Qt::FuzzyHit);
}

QString AssistantAnswerText::selectedText() const
{
    // Paragraphs come back as U+2029; the clipboard wants line feeds.
    return m_selection.selectedText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

void AssistantAnswerText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int at = positionAt(event->position());
    // Moving without KeepAnchor drops the old selection and sets the anchor from which a drag
    // extends.
    if (at >= 0)
        m_selection.setPosition(at);
    m_dragged = false;
    update();
}

void AssistantAnswerText::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        // Links, which only ever go to the web, show the hand.
        const bool onLink = m_markdown && !m_document.documentLayout()->anchorAt(event->position()).isEmpty();
        setCursor(onLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
        return;
    }
    const int at = positionAt(event->position());
    if (at >= 0) {
        m_selection.setPosition(at, QTextCursor::KeepAnchor);
        m_dragged = true;
        update();
    }
}

void AssistantAnswerText::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after a drag ends a selection, so it opens nothing even when it lands on a link.
    if (event->button() != Qt::LeftButton || m_dragged || !m_markdown)
        return QWidget::mouseReleaseEvent(event);
    layOut(width());
    const QString anchor = m_document.documentLayout()->anchorAt(event->position());
    if (!anchor.isEmpty() && m_assistant)
        m_assistant->openLink(QUrl(anchor));
}

void AssistantAnswerText::keyPressEvent(QKeyEvent* event)
{
    // With nothing selected the key falls through to the base class, which leaves it for the
    // parent to handle.
    if (event->matches(QKeySequence::Copy) && m_selection.hasSelection()) {
        if (m_assistant)
            m_assistant->copyText(selectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_selection.select(QTextCursor::Document);
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

QMenu* AssistantAnswerText::makeMenu()
{
    auto* menu = new QMenu;
    // The actions hold their own copy of the turn and a guarded pointer, so they act on the turn
    // the menu was opened for, even if the answer has since grown or this widget is gone.
    QPointer<AssistantService> assistant = m_assistant;
    const AssistantTurn turn = m_turn;
    menu->addAction(QStringLiteral("Copy Answer"), [assistant, turn] {
        if (assistant)
            assistant->copy(turn);
    });
    menu->addAction(QStringLiteral("Continue in Claude"), [assistant, question = turn.question] {
        if (assistant)
            assistant->openInClaude(question);
    });
    return menu;
}

void AssistantAnswerText::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu();
    // popup() returns at once and the menu has no parent, so it has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace vesk
