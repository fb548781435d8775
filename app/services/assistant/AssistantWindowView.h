#pragma once

#include <QPainterPath>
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

// The content of the "Ask Claude" window: a header with the title and the conversation's buttons,
// the conversation as cards, and the question field with its send or stop button, white on a black
// ground that hangs from the notch (square top corners) or floats (all corners rounded). The finish
// comes from the window's environment. It follows the service by itself.
class AssistantWindowView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double attachedRadius = 24;
    static constexpr double floatingRadius = 22;

    AssistantWindowView(AssistantService& assistant, platform::clock::Clock& clock, double notchHeight, bool attached,
        std::function<void()> close, QWidget* parent = nullptr);

    // The ground's shape at a size.
    static QPainterPath ground(const QSizeF& size, bool attached);

    double notchHeight() const { return m_notchHeight; }
    bool attached() const { return m_attached; }
    QLineEdit& field() const { return *m_field; }
    // Why the last page did not open; hidden while there is nothing to say.
    FittedLabel& notice() const { return *m_notice; }
    AssistantConversation& conversation() const { return *m_conversation; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void newConversation();

    QPointer<AssistantService> m_assistant;
    double m_notchHeight;
    bool m_attached;
    std::function<void()> m_close;
    FittedLabel* m_intro = nullptr;
    ControlButton* m_continue = nullptr;
    ControlButton* m_newConversation = nullptr;
    ControlButton* m_closeButton = nullptr;
    AssistantConversation* m_conversation = nullptr;
    FittedLabel* m_notice = nullptr;
    QLineEdit* m_field = nullptr;
    ControlButton* m_stop = nullptr;
    ControlButton* m_send = nullptr;
};

} // namespace vesk
