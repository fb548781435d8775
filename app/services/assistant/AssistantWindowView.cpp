/*
 * Builds the Ask Claude window once, in the constructor, as a column of header, conversation,
 * notice and question row, and afterwards keeps it current in follow(). Five signals of the
 * service lead to that one method, which rereads the service's state instead of taking it from the
 * signal. Control goes the other way through the buttons and the field, whose handlers call the
 * service and leave it to the signals to bring the result back. The service is held through a
 * QPointer, so handlers and follow() test it before use.
 */
#include "app/services/assistant/AssistantWindowView.h"

#include "app/services/assistant/AssistantConversation.h"
#include "app/services/assistant/AssistantInput.h"
#include "app/services/assistant/AssistantService.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Fonts.h"
#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

const QString connectedIntro =
    QStringLiteral("Ask anything. Your own Claude answers right here, short and to the point.");
// follow() puts this in place of connectedIntro while the service reports that it is not
// connected.
const QString missingIntro = QStringLiteral(
    "Claude Code isn\u2019t installed, so questions open in Claude. Install it and sign in once to get answers here.");

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

AssistantWindowView::AssistantWindowView(AssistantService& assistant, platform::clock::Clock& clock, double notchHeight,
    bool attached, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      m_assistant(&assistant),
      m_notchHeight(notchHeight),
      m_attached(attached),
      m_close(std::move(close))
{
    setObjectName(QStringLiteral("assistant-window"));
    // Leaves whatever paintEvent() does not fill see-through; without it the area outside the
    // rounded corners would not show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // The content starts below the notch. The height is cut to a whole number before the 10 is
    // added, so a notch of 32.5 gives a top margin of 42.
    column->setContentsMargins(18, int(notchHeight) + 10, 18, 16);
    column->setSpacing(12);

    // The header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    auto* mark = new InkText(QStringLiteral("sparkles"), QString(), TextStyle{14}, InkText::Ink::primary, this);
    mark->setObjectName(QStringLiteral("assistant-window-mark"));
    mark->setFixedSize(16, 16);
    header->addWidget(mark);
    auto* title = new InkText(
        QString(), QStringLiteral("Ask Claude"), TextStyle{14, QFont::DemiBold}, InkText::Ink::primary, this);
    title->setColor(QColor(Qt::white));
    header->addWidget(title);
    // Takes the spare width, which keeps the buttons after it at the right edge even while
    // follow() hides some of them.
    header->addStretch(1);
    m_continue = new ControlButton(QStringLiteral("Continue in Claude"), false, true, this);
    m_continue->setObjectName(QStringLiteral("assistant-window-continue"));
    connect(m_continue, &QAbstractButton::clicked, this, [this] {
        if (m_assistant)
            m_assistant->openInClaude();
    });
    header->addWidget(m_continue);
    m_newConversation =
        AssistantInput::button(QStringLiteral("square.and.pencil"), QStringLiteral("New conversation"), false, this);
    m_newConversation->setObjectName(QStringLiteral("assistant-window-new"));
    m_newConversation->setToolTip(QStringLiteral("New conversation"));
    connect(m_newConversation, &QAbstractButton::clicked, this, &AssistantWindowView::newConversation);
    header->addWidget(m_newConversation);
    m_closeButton = AssistantInput::button(QStringLiteral("xmark"), QStringLiteral("Close Ask Claude"), false, this);
    m_closeButton->setObjectName(QStringLiteral("assistant-window-close"));
    // Escape clicks the button, so the key and the mouse share the handler below and its test for
    // an empty callback.
    m_closeButton->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    header->addWidget(m_closeButton);
    column->addLayout(header);

    // The conversation.
    m_intro = new FittedLabel(QString(), TextStyle{13}, 4);
    m_intro->setObjectName(QStringLiteral("assistant-window-intro"));
    m_intro->setColor(white(0.6));
    // The intro was made without a parent and is handed to the conversation here; m_intro remains
    // as the pointer through which follow() sets its text.
    m_conversation =
        new AssistantConversation(assistant, clock, AssistantTurnView::windowStyle(), 14, 0.15, m_intro, this);
    // The only item of the column with a stretch, so added height goes to the conversation.
    column->addWidget(m_conversation, 1);
    m_notice = new FittedLabel(QString(), TextStyle{12}, 3, this);
    m_notice->setObjectName(QStringLiteral("assistant-window-notice"));
    m_notice->setColor(white(0.75));
    column->addWidget(m_notice);

    // The question row.
    auto* input = new QHBoxLayout;
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("assistant-window-question"));
    m_field->setPlaceholderText(QStringLiteral("Ask Claude\u2026"));
    m_field->setFont(Fonts::font(14));
    m_field->setFrame(false);
    m_field->setTextMargins(12, 9, 12, 9);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 23); border-radius: 10px; color: white; }"));
    // The style sheet colours the typed text; the placeholder has a palette role of its own, which
    // gets a dimmer white here.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, white(0.45));
    m_field->setPalette(palette);
    AssistantInput::bind(*m_field, assistant);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_assistant)
            m_assistant->ask();
    });
    input->addWidget(m_field, 1);
    // Stop and send share the end of the row: follow() shows exactly one of them, depending on
    // whether the service is busy.
    m_stop = AssistantInput::stopButton(assistant, QStringLiteral("assistant-window-stop"), this);
    input->addWidget(m_stop);
    m_send = AssistantInput::button(QStringLiteral("arrow.up"), QStringLiteral("Ask"), true, this);
    m_send->setObjectName(QStringLiteral("assistant-window-send"));
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        if (m_assistant)
            m_assistant->ask();
    });
    input->addWidget(m_send);
    column->addLayout(input);

    // The loop variable has one deduced type, so the signals listed here must share a signature;
    // one with other arguments needs a connect of its own.
    for (const auto signal : {&AssistantService::turnsChanged, &AssistantService::busyChanged,
             &AssistantService::cliChanged, &AssistantService::draftChanged, &AssistantService::noticeChanged})
        connect(&assistant, signal, this, &AssistantWindowView::follow);
    // No signal announces the state the service already has, so the first fill is made by hand. It
    // has to come last, because it touches widgets from all the rows above.
    follow();
}

QPainterPath AssistantWindowView::ground(const QSizeF& size, bool attached)
{
    const QRectF rect(QPointF(), size);
    if (!attached)
        return Shapes::continuousRoundedRect(rect, floatingRadius);
    // Square at the top, where it meets the screen's edge: the rounded shape with its upper
    // corners covered.
    QPainterPath top;
    // The cover is twice the radius high, to take in the curve of the upper corners, but at most
    // half the height, so the lower corners stay round. At 400 by 300 it is 48 high; at a height
    // of 60 it is 30.
    top.addRect(QRectF(0, 0, size.width(), std::min(size.height() / 2, attachedRadius * 2)));
    return Shapes::continuousRoundedRect(rect, attachedRadius).united(top);
}

// Brings the widgets that depend on the service in line with it in one pass. It builds on nothing
// from the previous run, so the signals may arrive in any order.
void AssistantWindowView::follow()
{
    if (!m_assistant)
        return;
    const bool empty = m_assistant->turns().empty();
    const bool busy = m_assistant->busy();
    m_intro->setText(m_assistant->connected() ? connectedIntro : missingIntro);
    // Both buttons act on a conversation that has begun, so they are hidden while there are no
    // turns.
    m_continue->setVisible(!empty);
    m_newConversation->setVisible(!empty);
    m_stop->setVisible(busy);
    m_send->setVisible(!busy);
    // Also set while the button is hidden, so that it has the right state when the busy time ends.
    m_send->setEnabled(AssistantInput::sendable(m_assistant->draft()));
    const auto& notice = m_assistant->notice();
    m_notice->setText(notice.value_or(QString()));
    m_notice->setVisible(notice.has_value());
}

void AssistantWindowView::newConversation()
{
    if (!m_assistant)
        return;
    AssistantInput::newConversation(*m_assistant);
    // Puts the cursor back in the field, so the first question of the new conversation can be
    // typed without another click.
    m_field->setFocus(Qt::OtherFocusReason);
}

void AssistantWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

void AssistantWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ground(QSizeF(size()), m_attached), Qt::black);
}

} // namespace vesk
