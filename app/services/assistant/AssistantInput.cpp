/*
 * Connects the question row's controls to the assistant service. The service holds the draft:
 * typing writes to it, and its change signal brings the field up to date, so several fields can
 * show the same draft.
 */
#include "app/services/assistant/AssistantInput.h"

#include "app/services/assistant/AssistantService.h"
#include "shared/design/ControlButton.h"

#include <QLineEdit>
#include <QPointer>

namespace vesk {

namespace AssistantInput {

void bind(QLineEdit& field, AssistantService& assistant)
{
    field.setText(assistant.draft());
    // textEdited fires only for the user's edits, not for setText(), so filling the field from the
    // draft does not write the draft back.
    QObject::connect(
        &field, &QLineEdit::textEdited, &assistant, [&assistant](const QString& text) { assistant.setDraft(text); });
    QObject::connect(&assistant, &AssistantService::draftChanged, &field, [&field, &assistant] {
        // setText() moves the cursor to the end; skipping equal text leaves the cursor in place
        // while the user types mid-line.
        if (field.text() != assistant.draft())
            field.setText(assistant.draft());
    });
}

bool sendable(const QString& draft)
{
    // An empty draft or "  " gives false; a lone line break gives true.
    for (const QChar c : draft) {
        if (c != u' ' && c != u'\t')
            return true;
    }
    return false;
}

ControlButton* button(const QString& symbol, const QString& label, bool prominent, QWidget* parent)
{
    auto* b = new ControlButton(QString(), prominent, true, parent);
    b->setSymbol(symbol);
    b->setAccessibleName(label);
    return b;
}

ControlButton* stopButton(AssistantService& assistant, const QString& name, QWidget* parent)
{
    ControlButton* stop = button(QStringLiteral("stop.fill"), QStringLiteral("Stop answer"), false, parent);
    stop->setObjectName(name);
    QObject::connect(stop, &QAbstractButton::clicked, &assistant, &AssistantService::stop);
    return stop;
}

void newConversation(AssistantService& assistant)
{
    // Stopped first, while the turn being answered is still in the list.
    assistant.stop();
    assistant.setTurns({});
}

} // namespace AssistantInput

} // namespace vesk
