#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace platform::clock {
class Clock;
}

namespace vesk {

class AssistantConversation;
class AssistantService;
class ControlButton;
class FittedLabel;
class InkText;

// The assistant module: the recent questions with their answers, the question field with its send
// or stop button, and in the notch panel the button that opens the larger window. With the tool
// found answers stream in here; without it a question opens in Claude on the web and the tile says
// how to get the tool. The notch panel shows it compact, the dashboard in full. It follows the
// service by itself. Main thread only.
class AssistantTile final : public QWidget {
    Q_OBJECT

public:
    static inline const QString connectedFootnote =
        QStringLiteral("Answered by your own Claude Code, with your Claude plan. No tools, no files, nothing saved.");
    static inline const QString missingFootnote = QStringLiteral(
        "Install Claude Code and sign in once, and answers appear right here. Until then, questions open in Claude.");

    // `engage` runs when the field is tapped and before every submission, so a host that is only
    // hovered stays open for typing; `expand`, when given, opens the assistant window.
    AssistantTile(AssistantService& assistant, platform::clock::Clock& clock, bool compact, bool dense,
        std::function<void()> engage, std::function<void()> expand = {}, QWidget* parent = nullptr);

    bool compact() const { return m_compact; }
    bool dense() const { return m_dense; }
    QLineEdit& field() const { return *m_field; }
    AssistantConversation& conversation() const { return *m_conversation; }

    // What Return in the field and the send button do.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeIntro();
    void follow();
    void applyScheme();

    QPointer<AssistantService> m_assistant;
    bool m_compact;
    bool m_dense;
    std::function<void()> m_engage;
    std::function<void()> m_expand;

    QWidget* m_intro = nullptr;
    FittedLabel* m_connectedIntro = nullptr;
    QWidget* m_missingIntro = nullptr;
    AssistantConversation* m_conversation = nullptr;
    QLineEdit* m_field = nullptr;
    ControlButton* m_stop = nullptr;
    ControlButton* m_send = nullptr;
    ControlButton* m_expandButton = nullptr;
    ControlButton* m_newConversation = nullptr;
    FittedLabel* m_footnote = nullptr;
    bool m_followsEnvironment = false;
};

} // namespace vesk
