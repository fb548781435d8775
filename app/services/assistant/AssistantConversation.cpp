#include "app/services/assistant/AssistantConversation.h"

#include "app/services/assistant/AssistantService.h"
#include "shared/design/ViewEnvironment.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

AssistantConversation::AssistantConversation(AssistantService& assistant, platform::clock::Clock& clock,
    const AssistantTurnView::Style& style, int spacing, double followSeconds, QWidget* intro, QWidget* parent)
    : QScrollArea(parent),
      m_assistant(&assistant),
      m_clock(clock),
      m_style(style),
      m_followSeconds(followSeconds),
      m_intro(intro),
      m_reduceMotion(ViewEnvironment::reduceMotionOf(this)),
      m_animator(clock, m_reduceMotion)
{
    setObjectName(QStringLiteral("assistant-conversation"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // A slim bar that lets the ground show, on the dark window as on the tiles.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_column->addWidget(intro);
    m_column->addStretch(1);
    setWidget(content);
    // Drawn over the host's own ground.
    content->setAutoFillBackground(false);
    // Laid out again later (an answer wrapping anew, the viewport resized), the list stays at its end
    // until the user scrolls away.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_following)
            toEnd();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_scrollingToEnd && !m_animator.isRunning(m_scrolling))
            m_following = false;
    });

    connect(&assistant, &AssistantService::turnsChanged, this, &AssistantConversation::changed);
    connect(&assistant, &AssistantService::busyChanged, this, &AssistantConversation::changed);
    refresh();
}

AssistantConversation::~AssistantConversation()
{
    m_pending.cancel();
}

void AssistantConversation::changed()
{
    // A streaming answer changes far more often than a screen shows: once a frame is enough, and a
    // long answer, costly to lay out again, waits a few times its own cost, so the stream keeps
    // most of the main thread.
    if (m_pending.active())
        return;
    const double wait = m_lastRefresh + std::max(refreshInterval, 3 * m_lastCost) - m_clock.uptime();
    if (m_lastRefresh < 0 || wait <= 0) {
        refresh();
        return;
    }
    m_pending = m_clock.after(wait, [this] {
        m_pending = {};
        refresh();
    });
}

void AssistantConversation::refresh()
{
    m_pending.cancel();
    if (!m_assistant)
        return;
    QElapsedTimer cost;
    cost.start();
    ++m_refreshes;
    const auto& turns = m_assistant->turns();
    const bool busy = m_assistant->busy();

    // Views of turns that are gone go; the others are kept and put in the turns' order.
    std::vector<AssistantTurnView*> views;
    views.reserve(turns.size());
    for (const AssistantTurn& turn : turns) {
        const auto found =
            std::find_if(m_views.begin(), m_views.end(), [&](AssistantTurnView* v) { return v && v->id() == turn.id; });
        AssistantTurnView* view = nullptr;
        if (found != m_views.end()) {
            view = *found;
            *found = nullptr;
        } else {
            view = new AssistantTurnView(*m_assistant, m_clock, m_style, widget());
        }
        view->setTurn(turn, busy);
        views.push_back(view);
    }
    for (AssistantTurnView* gone : m_views)
        delete gone;
    m_views = std::move(views);
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (m_column->indexOf(m_views[i]) != int(i) + 1) {
            m_column->removeWidget(m_views[i]);
            m_column->insertWidget(int(i) + 1, m_views[i]);
        }
        m_views[i]->show();
    }
    m_intro->setVisible(turns.empty());
    // A view's text changed its height: the list's cached heights are stale.
    m_column->invalidate();

    // The last answer changed: keep its turn in view.
    const QUuid lastID = turns.empty() ? QUuid() : turns.back().id;
    const QString lastAnswer = turns.empty() ? QString() : turns.back().answer;
    const bool moved = lastID != m_lastID || lastAnswer != m_lastAnswer;
    m_lastID = lastID;
    m_lastAnswer = lastAnswer;
    if (m_shownOnce && moved && !turns.empty())
        follow();
    m_shownOnce = true;
    m_lastCost = double(cost.nsecsElapsed()) / 1e9;
    m_lastRefresh = m_clock.uptime();
}

void AssistantConversation::follow()
{
    // Lay the list out now, at the viewport's width, so its end is known before the next paint.
    QWidget* content = widget();
    const int width = viewport()->width();
    const int height = std::max(viewport()->height(),
        m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width) : m_column->totalSizeHint().height());
    content->resize(width, height);
    m_column->activate();
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    m_following = true;
    toEnd();
}

void AssistantConversation::toEnd()
{
    QScrollBar* bar = verticalScrollBar();
    // The last turn's view is the last in the list, so its end is the list's end.
    if (m_followSeconds <= 0 || m_reduceMotion()) {
        m_scrollingToEnd = true;
        bar->setValue(bar->maximum());
        m_scrollingToEnd = false;
        return;
    }
    if (m_animator.isRunning(m_scrolling))
        return; // the running ease reads the end as it goes
    const double from = bar->value();
    m_scrolling = m_animator.animate(0, 1, Timing::easeOut(m_followSeconds), [this, bar, from](double t) {
        m_scrollingToEnd = true;
        bar->setValue(int(std::lround(from + (bar->maximum() - from) * t)));
        m_scrollingToEnd = false;
    });
}

} // namespace vesk
