/*
 * Builds the assistant's tile: a conversation area with an introduction, a question row with its
 * buttons, and a footnote in the full form. The widgets are created once, and a single refresh
 * then sets their visibility and wording from the service's current state whenever it signals a
 * change. Return and the send button share one submission path, which tells the host first, then
 * asks, then may open the larger window. Colours are applied separately, on construction, on each
 * show and when the environment changes.
 */
#include "app/services/assistant/AssistantTile.h"

#include "app/services/assistant/AssistantConversation.h"
#include "app/services/assistant/AssistantInput.h"
#include "app/services/assistant/AssistantService.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Fonts.h"
#include "shared/design/ViewEnvironment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Wrap over as many lines as they need.
constexpr int manyLines = 100;

} // namespace

AssistantTile::AssistantTile(AssistantService& assistant, platform::clock::Clock& clock, bool compact, bool dense,
    std::function<void()> engage, std::function<void()> expand, QWidget* parent)
    : QWidget(parent),
      m_assistant(&assistant),
      m_compact(compact),
      m_dense(dense),
      m_engage(std::move(engage)),
      m_expand(std::move(expand))
{
    setObjectName(QStringLiteral("assistant-tile"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(compact ? 5 : 8);

    // makeIntro() runs while these arguments are evaluated, so it may use only what the
    // initialiser list has set, such as m_compact. None of the input row's widgets exist yet.
    m_conversation =
        new AssistantConversation(assistant, clock, AssistantTurnView::tileStyle(compact), 8, 0, makeIntro(), this);
    column->addWidget(m_conversation, 1);

    auto* input = new QHBoxLayout;
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("assistant-question"));
    m_field->setFont(Fonts::font(compact ? 11 : 12));
    // The filter lets a press in the field reach the host through eventFilter().
    m_field->installEventFilter(this);
    AssistantInput::bind(*m_field, assistant);
    connect(m_field, &QLineEdit::returnPressed, this, &AssistantTile::submit);
    input->addWidget(m_field, 1);
    m_stop = AssistantInput::stopButton(assistant, QStringLiteral("assistant-stop"), this);
    input->addWidget(m_stop);
    m_send = AssistantInput::button(QStringLiteral("arrow.up"), QStringLiteral("Ask"), true, this);
    m_send->setObjectName(QStringLiteral("assistant-send"));
    connect(m_send, &QAbstractButton::clicked, this, &AssistantTile::submit);
    input->addWidget(m_send);
    // The expand button needs both the compact form and a callback. The full form never shows it,
    // even when `expand` is given, though submit() still calls that callback.
    if (compact && m_expand) {
        m_expandButton = AssistantInput::button(
            QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("Open Ask Claude"), false, this);
        m_expandButton->setObjectName(QStringLiteral("assistant-expand"));
        m_expandButton->setToolTip(QStringLiteral("Open Ask Claude"));
        connect(m_expandButton, &QAbstractButton::clicked, this, [this] {
            if (m_expand)
                m_expand();
        });
        input->addWidget(m_expandButton);
    }
    m_newConversation =
        AssistantInput::button(QStringLiteral("square.and.pencil"), QStringLiteral("New conversation"), false, this);
    m_newConversation->setObjectName(QStringLiteral("assistant-new"));
    m_newConversation->setToolTip(QStringLiteral("New conversation"));
    connect(m_newConversation, &QAbstractButton::clicked, this, [this] {
        if (m_assistant)
            AssistantInput::newConversation(*m_assistant);
    });
    input->addWidget(m_newConversation);
    column->addLayout(input);

    if (!compact) {
        m_footnote = new FittedLabel(QString(), TextStyle{11}, FittedLabel::Ink::secondary, manyLines, this);
        m_footnote->setObjectName(QStringLiteral("assistant-footnote"));
        column->addWidget(m_footnote);
    }

    // One slot serves all four signals because follow() recomputes everything from the service, so
    // it doesn't matter which signal came or in what order. draftChanged is among them because the
    // send button is enabled by the draft's content.
    for (const auto signal : {&AssistantService::turnsChanged, &AssistantService::busyChanged,
             &AssistantService::cliChanged, &AssistantService::draftChanged})
        connect(&assistant, signal, this, &AssistantTile::follow);
    // The first refresh and the first colouring come last, since both use widgets made above,
    // including the introduction's.
    follow();
    applyScheme();
}

// Builds both versions of the introduction, one for a found tool and one for a missing tool, and
// leaves the choice to follow(). The widget starts without a parent and is handed to the
// conversation by the constructor.
QWidget* AssistantTile::makeIntro()
{
    m_intro = new QWidget;
    m_intro->setObjectName(QStringLiteral("assistant-intro"));
    auto* lines = new QVBoxLayout(m_intro);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    const double size = m_compact ? 10 : 13;
    m_connectedIntro = new FittedLabel(m_compact ? QStringLiteral("Ask anything. Answers stay short.")
                                                 : QStringLiteral("Ask anything. Answers stay short and use your own "
                                                                  "Claude plan."),
        TextStyle{size}, FittedLabel::Ink::secondary, manyLines, m_intro);
    lines->addWidget(m_connectedIntro);

    m_missingIntro = new QWidget(m_intro);
    auto* missing = new QVBoxLayout(m_missingIntro);
    missing->setContentsMargins(0, 0, 0, 0);
    missing->setSpacing(4);
    missing->addWidget(new FittedLabel(QStringLiteral("Uses your own Claude account through Claude Code. Not "
                                                      "installed yet, so questions open in Claude."),
        TextStyle{size}, FittedLabel::Ink::secondary, manyLines, m_missingIntro));
    // The label gets no text here: applyScheme() writes its HTML, because the link's colour is
    // part of that markup, and finds the label again by its object name.
    auto* link = new QLabel(m_missingIntro);
    link->setObjectName(QStringLiteral("assistant-get-claude-code"));
    link->setFont(Fonts::font(m_compact ? 10 : 12));
    link->setTextFormat(Qt::RichText);
    link->setCursor(Qt::PointingHandCursor);
    link->setAccessibleName(QStringLiteral("Get Claude Code"));
    // The link's target is ignored. The service decides which page opens, and the check covers a
    // service destroyed before the tile.
    connect(link, &QLabel::linkActivated, this, [this] {
        if (m_assistant)
            m_assistant->openInstallPage();
    });
    missing->addWidget(link, 0, Qt::AlignLeft);
    lines->addWidget(m_missingIntro);
    return m_intro;
}

// Sets every state-dependent widget from scratch, so it can be called at any time after
// construction and repeated without harm.
void AssistantTile::follow()
{
    if (!m_assistant)
        return;
    const bool connected = m_assistant->connected();
    const bool busy = m_assistant->busy();
    m_connectedIntro->setVisible(connected);
    m_missingIntro->setVisible(!connected);
    m_field->setPlaceholderText(connected ? QStringLiteral("Ask Claude\u2026") : QStringLiteral("Ask in Claude\u2026"));
    // Stop and send take the same place in the row: exactly one of them is meant to show,
    // depending on whether a run is going.
    m_stop->setVisible(busy);
    m_send->setVisible(!busy);
    m_send->setSymbol(connected ? QStringLiteral("arrow.up") : QStringLiteral("arrow.up.right"));
    m_send->setAccessibleName(connected ? QStringLiteral("Ask") : QStringLiteral("Ask in Claude"));
    m_send->setEnabled(AssistantInput::sendable(m_assistant->draft()));
    m_newConversation->setVisible(!m_assistant->turns().empty());
    // The compact form has no footnote, so the pointer stays null there.
    if (m_footnote)
        m_footnote->setText(connected ? connectedFootnote : missingFootnote);
}

// Order matters: the host is engaged before anything else, even for a blank draft, so it stays
// open while the question is handled.
void AssistantTile::submit()
{
    if (m_engage)
        m_engage();
    if (!m_assistant)
        return;
    // Read before ask(), because asking can change the draft and the answer would then be about
    // the wrong text.
    const bool something = AssistantInput::sendable(m_assistant->draft());
    m_assistant->ask();
    if (!something)
        return;
    // The larger window opens only when the tool can answer in the app. Without it the question
    // goes to the web, so there is no streamed answer to show. The service is checked again
    // because ask() ran in between.
    if (m_expand && m_assistant && m_assistant->connected())
        m_expand();
}

void AssistantTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag keeps repeated shows from connecting twice, which would run applyScheme() several
    // times per change. While no environment is found the flag stays false, and the next show
    // tries again.
    if (auto* environment = ViewEnvironment::find(this); environment && !m_followsEnvironment) {
        m_followsEnvironment = true;
        connect(environment, &ViewEnvironment::changed, this, &AssistantTile::applyScheme);
    }
    applyScheme();
    // A tool installed meanwhile is found without a restart.
    if (m_assistant && !m_assistant->connected())
        m_assistant->lookAgain();
}

bool AssistantTile::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches the press and passes it on, so the field still takes focus and places its
    // cursor as usual.
    if (watched == m_field && event->type() == QEvent::MouseButtonPress && m_engage)
        m_engage();
    return QWidget::eventFilter(watched, event);
}

void AssistantTile::applyScheme()
{
    const Environment environment = ViewEnvironment::of(this);
    // Starting from the field's own palette keeps the roles that are not set here.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Finish::hover(environment.scheme));
    palette.setColor(QPalette::Text, Finish::text(environment.scheme));
    palette.setColor(QPalette::PlaceholderText, Finish::secondary(environment.scheme));
    palette.setColor(QPalette::Highlight, accent(environment.finish, environment.scheme));
    m_field->setPalette(palette);
    const QString color = accent(environment.finish, environment.scheme).name(QColor::HexRgb);
    // The accent is written into the markup as a hex colour, so the text has to be rebuilt on each
    // scheme change. "get" only makes the anchor clickable and is not an address.
    if (auto* link = m_intro->findChild<QLabel*>(QStringLiteral("assistant-get-claude-code")))
        link->setText(
            QStringLiteral("<a style=\"color:%1; text-decoration:none\" href=\"get\">Get Claude Code</a>").arg(color));
}

} // namespace vesk
