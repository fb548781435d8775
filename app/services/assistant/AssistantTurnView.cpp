/*
 * Shows one question above its answer, with a waiting sign in the answer's place until the first
 * text arrives. A style chosen at construction fixes the sizes, the spacing and whether the view
 * is drawn for a dark ground. Each update passes in the whole turn again, so a streaming answer
 * grows in the same widgets. Inks are worked out apart from the text, on each show, on environment
 * changes and when the failed state flips.
 */
#include "app/services/assistant/AssistantTurnView.h"

#include "app/services/assistant/AssistantAnswerText.h"
#include "app/services/assistant/AssistantSpinner.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Wraps over as many lines as the question needs.
constexpr int questionLines = 1000;

// The components come to about 255, 59 and 48 of 255; only the opacity varies between styles.
QColor red(double opacity)
{
    QColor c = QColor::fromRgbF(1, 0.231f, 0.188f);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

// The values are positional here and in tileStyle(), so their order has to match Style's.
AssistantTurnView::Style AssistantTurnView::windowStyle()
{
    return {13, 14, 3, 6, 12, 12, true, 0.9};
}

// The tile has no card and no padding of its own, and its compact form only makes the two text
// sizes smaller.
AssistantTurnView::Style AssistantTurnView::tileStyle(bool compact)
{
    return {compact ? 10.0 : 13.0, compact ? 11.0 : 14.0, 0, 3, 0, 0, false, 0.85};
}

AssistantTurnView::AssistantTurnView(
    AssistantService& assistant, platform::clock::Clock& clock, const Style& style, QWidget* parent)
    : QWidget(parent), m_style(style)
{
    setObjectName(QStringLiteral("assistant-turn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    column->setSpacing(style.spacing);

    m_question = new FittedLabel(
        QString(), TextStyle{style.questionSize, QFont::DemiBold}, FittedLabel::Ink::secondary, questionLines, this);
    m_question->setObjectName(QStringLiteral("assistant-turn-question"));
    column->addWidget(m_question);

    m_answer = new AssistantAnswerText(assistant, style.answerSize, style.onDark, style.lineSpacing, this);
    column->addWidget(m_answer);
    // Wrapped texts take their height for the width they get; their minimum, measured narrower,
    // would otherwise leave a gap under the last turn.
    m_question->setMinimumHeight(1);
    m_answer->setMinimumHeight(1);

    // The dark style pairs the spinner with a caption, while the other style uses the bare spinner
    // as the waiting widget. Either way m_waiting is the one widget to show or hide, and the
    // spinner turns or rests with it through its own show and hide events.
    if (style.onDark) {
        m_waiting = new QWidget(this);
        auto* row = new QHBoxLayout(m_waiting);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new AssistantSpinner(clock, 16, true, m_waiting));
        auto* thinking =
            new InkText(QString(), QStringLiteral("Thinking\u2026"), TextStyle{12}, InkText::Ink::primary, m_waiting);
        QColor faded(Qt::white);
        faded.setAlphaF(0.5f);
        thinking->setColor(faded);
        row->addWidget(thinking);
        row->addStretch(1);
    } else {
        m_waiting = new AssistantSpinner(clock, 12, false, this);
    }
    // In the style without a caption this replaces the name the spinner gave itself. In the dark
    // style the inner spinner keeps its own.
    m_waiting->setObjectName(QStringLiteral("assistant-turn-waiting"));
    column->addWidget(m_waiting, 0, Qt::AlignLeft);
    m_waiting->hide();
}

void AssistantTurnView::setTurn(const AssistantTurn& turn, bool busy)
{
    m_id = turn.id;
    m_question->setText(turn.question);
    m_answer->setTurn(turn);
    // Both conditions are needed: a run stopped before its first piece leaves an empty answer, and
    // without `busy` that turn would spin on.
    const bool waiting = turn.answer.isEmpty() && busy;
    m_answer->setVisible(!waiting);
    m_waiting->setVisible(waiting);
    // Pieces of a streaming answer arrive often, so the inks are redone only when the failed state
    // really changes.
    if (turn.failed != m_failed) {
        m_failed = turn.failed;
        applyInks();
    }
}

void AssistantTurnView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Connects once, at the first show that finds an environment; later shows only refresh the
    // inks.
    if (auto* environment = ViewEnvironment::find(this); environment && !m_followsEnvironment) {
        m_followsEnvironment = true;
        connect(environment, &ViewEnvironment::changed, this, &AssistantTurnView::applyInks);
    }
    applyInks();
}

// On the dark ground the inks depend on the finish alone, since the background doesn't follow the
// light or dark scheme. Otherwise the scheme picks the text and link colours. A failed answer
// turns red in both, but its links keep their usual colour.
void AssistantTurnView::applyInks()
{
    const Environment environment = ViewEnvironment::of(this);
    if (m_style.onDark) {
        m_question->setColor(signal(environment.finish));
        m_answer->setInk(m_failed ? red(m_style.failedOpacity) : QColor(Qt::white), signal(environment.finish));
    } else {
        // No colour of its own, so the question uses the secondary ink it was made with.
        m_question->setColor(std::nullopt);
        m_answer->setInk(m_failed ? red(m_style.failedOpacity) : Finish::text(environment.scheme),
            accent(environment.finish, environment.scheme));
    }
}

void AssistantTurnView::paintEvent(QPaintEvent*)
{
    // A radius of zero means no card, so the tile's turns paint nothing behind their text.
    if (m_style.cardRadius <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::white);
    // A 6 percent white veil lightens whatever lies beneath instead of covering it.
    fill.setAlphaF(0.06f);
    painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), m_style.cardRadius), fill);
}

} // namespace vesk
