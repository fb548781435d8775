/*
 * Shows one answer as selectable text, either plain or turned from Markdown into HTML. setTurn()
 * and setInk() store what they are given and call render() only when the displayed text would
 * change. The context menu works on its own copy of the turn.
 */
#include "app/services/AssistantAnswerText.h"

#include "app/services/AssistantMarkdown.h"
#include "app/services/AssistantService.h"
#include "shared/design/Fonts.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace vesk {

AssistantAnswerText::AssistantAnswerText(
    AssistantService& assistant, double size, bool markdown, double lineSpacing, QWidget* parent)
    : QLabel(parent), m_assistant(&assistant), m_markdown(markdown), m_lineSpacing(lineSpacing), m_turn(QString())
{
    setObjectName(QStringLiteral("assistant-answer"));
    setFont(Fonts::font(size));
    setWordWrap(true);
    // The format is fixed rather than detected, so an answer with tags in it is shown literally in
    // plain mode.
    setTextFormat(markdown ? Qt::RichText : Qt::PlainText);
    setTextInteractionFlags(
        markdown ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse : Qt::TextSelectableByMouse);
    // Only web links are ever made, so they may open as they are.
    setOpenExternalLinks(markdown);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void AssistantAnswerText::setTurn(const AssistantTurn& turn)
{
    const bool changed = turn.answer != m_turn.answer;
    // Stored even when the answer is the same, because the menu also uses the question.
    m_turn = turn;
    if (changed)
        render();
}

void AssistantAnswerText::setInk(const QColor& ink, const QColor& link)
{
    if (ink == m_ink && link == m_link)
        return;
    m_ink = ink;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Text, ink);
    setPalette(p);
    // The link colour is written into the HTML and needs a new render; the ink comes from the
    // palette and does not.
    if (link != m_link) {
        m_link = link;
        render();
    }
}

void AssistantAnswerText::render()
{
    if (!m_markdown) {
        setText(m_turn.answer);
        return;
    }
    setText(AssistantMarkdown::html(AssistantMarkdown::parse(m_turn.answer), m_link.name(QColor::HexRgb),
        Fonts::family(Fonts::Design::monospaced), m_lineSpacing));
}

// The menu has no parent, so the caller must see to its deletion. Its actions keep the turn as it
// was on opening, even if setTurn() runs meanwhile, and do nothing once the service is gone.
QMenu* AssistantAnswerText::makeMenu()
{
    auto* menu = new QMenu;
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
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace vesk
