#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace vesk {

class AssistantService;
class ControlButton;

// The question row's parts that the tile and the window share.
namespace AssistantInput {

// The field shows the draft, and what the user types becomes the draft.
void bind(QLineEdit& field, AssistantService& assistant);
// Whether the send button is enabled for a draft: something is left once spaces and tabs (not line
// breaks) are trimmed.
bool sendable(const QString& draft);
// A small button showing one symbol, labelled for assistive tools.
ControlButton* button(const QString& symbol, const QString& label, bool prominent, QWidget* parent);
// The button that stops the running answer.
ControlButton* stopButton(AssistantService& assistant, const QString& name, QWidget* parent);
// Stops the running answer and empties the conversation.
void newConversation(AssistantService& assistant);

} // namespace AssistantInput

} // namespace vesk
