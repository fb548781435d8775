#pragma once

#include "app/services/assistant/AssistantTurn.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

class QMenu;

namespace vesk {

class AssistantService;

// A turn's answer: text that wraps and takes the height it needs, as plain text or rendered from its
// inline Markdown, selectable with the pointer and copied with the standard key, with "Copy Answer"
// and "Continue in Claude" in its context menu. One document is laid out once per text and width,
// so a long answer that grows while it streams stays cheap to show.
class AssistantAnswerText final : public QWidget {
    Q_OBJECT

public:
    AssistantAnswerText(
        AssistantService& assistant, double size, bool markdown, double lineSpacing = 0, QWidget* parent = nullptr);

    void setTurn(const AssistantTurn& turn);
    const AssistantTurn& turn() const { return m_turn; }
    void setInk(const QColor& ink, const QColor& link);
    QColor ink() const { return m_ink; }
    // The text as shown, without its Markdown.
    QString text() const { return m_document.toPlainText(); }
    const QTextDocument& document() const { return m_document; }
    QString selectedText() const;
    // The context menu as it opens; the caller owns it.
    QMenu* makeMenu();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void render();
    void layOut(int width) const;
    int positionAt(QPointF point) const;

    QPointer<AssistantService> m_assistant;
    bool m_markdown;
    double m_lineSpacing;
    AssistantTurn m_turn;
    QColor m_ink = Qt::black;
    QColor m_link = Qt::blue;
    mutable QTextDocument m_document;
    mutable int m_width = -1;
    QTextCursor m_selection;
    bool m_dragged = false;
};

} // namespace vesk
