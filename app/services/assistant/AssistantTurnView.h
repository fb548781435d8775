#pragma once

#include "app/services/assistant/AssistantTurn.h"

#include <QUuid>
#include <QWidget>

namespace platform::clock {
class Clock;
}

namespace vesk {

class AssistantAnswerText;
class AssistantService;
class AssistantSpinner;
class FittedLabel;
class InkText;

// One turn of the conversation: the question over its answer, or, while the answer is awaited, a
// spinner. The window draws it as a card on the dark ground, the tile as a plain block.
class AssistantTurnView final : public QWidget {
    Q_OBJECT

public:
    struct Style {
        double questionSize;
        double answerSize;
        double lineSpacing;
        int spacing;
        // The card's padding and corner radius; a plain block without a card at 0.
        int padding;
        double cardRadius;
        // The window's form: white ink on dark, the question in the finish's signal colour, the
        // answer's Markdown rendered, and "Thinking…" beside a small spinner.
        bool onDark;
        double failedOpacity;
    };
    static Style windowStyle();
    static Style tileStyle(bool compact);

    AssistantTurnView(
        AssistantService& assistant, platform::clock::Clock& clock, const Style& style, QWidget* parent = nullptr);

    const QUuid& id() const { return m_id; }
    void setTurn(const AssistantTurn& turn, bool busy);

    FittedLabel& question() const { return *m_question; }
    AssistantAnswerText& answer() const { return *m_answer; }
    // The spinner (with "Thinking…" in the window) that stands in for an awaited answer.
    QWidget& waiting() const { return *m_waiting; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyInks();

    Style m_style;
    QUuid m_id;
    bool m_failed = false;
    FittedLabel* m_question = nullptr;
    AssistantAnswerText* m_answer = nullptr;
    QWidget* m_waiting = nullptr;
    bool m_followsEnvironment = false;
};

} // namespace vesk
