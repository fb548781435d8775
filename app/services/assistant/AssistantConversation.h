#pragma once

#include "app/services/assistant/AssistantTurnView.h"
#include "platform/clock/Clock.h"
#include "shared/design/Animation.h"

#include <QPointer>
#include <QScrollArea>
#include <QUuid>

#include <vector>

class QVBoxLayout;

namespace vesk {

class AssistantService;

// The scrolling list of the conversation: the host's intro while it is empty, else one view per
// turn, kept by the turn's id. It follows the service by itself, at most once a display frame
// while an answer streams, and keeps the last turn in view whenever its answer changes (with an
// ease-out when `followSeconds` is above 0); nothing scrolls when it first shows.
class AssistantConversation final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr double refreshInterval = 1.0 / 60;

    AssistantConversation(AssistantService& assistant, platform::clock::Clock& clock,
        const AssistantTurnView::Style& style, int spacing, double followSeconds, QWidget* intro,
        QWidget* parent = nullptr);
    ~AssistantConversation() override;

    const std::vector<AssistantTurnView*>& turnViews() const { return m_views; }
    // How often the turns were brought up to date; for the streaming figures.
    int refreshes() const { return m_refreshes; }
    // Brings the list up to date now.
    void refresh();

private:
    void changed();
    void follow();
    void toEnd();

    QPointer<AssistantService> m_assistant;
    platform::clock::Clock& m_clock;
    AssistantTurnView::Style m_style;
    double m_followSeconds;
    QWidget* m_intro;
    QVBoxLayout* m_column = nullptr;
    std::vector<AssistantTurnView*> m_views;
    platform::clock::Handle m_pending;
    double m_lastRefresh = -1;
    double m_lastCost = 0; // seconds the last refresh took
    int m_refreshes = 0;
    QUuid m_lastID;
    QString m_lastAnswer;
    bool m_shownOnce = false;
    std::function<bool()> m_reduceMotion;
    Animator m_animator;
    int m_scrolling = 0;
    bool m_following = false;
    bool m_scrollingToEnd = false;
};

} // namespace vesk
