#pragma once

#include "shared/design/RoundedGround.h"

namespace vesk {

class ControlButton;
class Dashboard;
class InkText;

// The strips around the desk pages' embedded views, each on a rounded surface.

// After a starter desk was applied: the message, Undo (while there is a step to undo) and a
// button that dismisses it. Shown while the dashboard holds a message.
class SetupMessageStrip final : public RoundedGround {
    Q_OBJECT

public:
    explicit SetupMessageStrip(Dashboard& dashboard, QWidget* parent = nullptr);

    InkText& message() const { return *m_message; }
    ControlButton& undoButton() const { return *m_undo; }
    ControlButton& dismissButton() const { return *m_dismiss; }

private:
    void refresh();

    Dashboard& m_dashboard;
    InkText* m_message = nullptr;
    ControlButton* m_undo = nullptr;
    ControlButton* m_dismiss = nullptr;
};

// "Start with a feeling.": opens the starter desk sheet. Shown while My Desk is not editing.
class StarterBanner final : public RoundedGround {
    Q_OBJECT

public:
    explicit StarterBanner(Dashboard& dashboard, QWidget* parent = nullptr);

private:
    Dashboard& m_dashboard;
};

// "Desk sessions" on the Layouts page: opens the desk sessions sheet.
class DeskSessionsCard final : public RoundedGround {
    Q_OBJECT

public:
    explicit DeskSessionsCard(Dashboard& dashboard, QWidget* parent = nullptr);
};

} // namespace vesk
