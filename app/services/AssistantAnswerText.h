#pragma once

#include "app/services/AssistantTurn.h"

#include <QLabel>
#include <QPointer>

class QMenu;

namespace vesk {

class AssistantService;

// A turn's answer: selectable text that wraps and takes the height it needs, as plain text or
// rendered from its inline Markdown, with "Copy Answer" and "Continue in Claude" in its context
// menu. It renders again only when the answer changed.
class AssistantAnswerText final : public QLabel {
    Q_OBJECT

public:
    AssistantAnswerText(
        AssistantService& assistant, double size, bool markdown, double lineSpacing = 0, QWidget* parent = nullptr);

    void setTurn(const AssistantTurn& turn);
    const AssistantTurn& turn() const { return m_turn; }
    void setInk(const QColor& ink, const QColor& link);
    // The context menu as it opens; the caller owns it.
    QMenu* makeMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void render();

    QPointer<AssistantService> m_assistant;
    bool m_markdown;
    double m_lineSpacing;
    AssistantTurn m_turn;
    QColor m_ink;
    QColor m_link;
};

} // namespace vesk
