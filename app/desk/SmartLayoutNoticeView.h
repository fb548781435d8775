#pragma once

#include "shared/design/RoundedGround.h"

#include <QPointer>

namespace vesk {

class AccentSymbol;
class ControlButton;
class FittedLabel;
class QuickPanelController;
class SymbolButton;

// The banner of automatic layouts: the panel's current notice with Undo while a checkpoint is
// kept, Resume while a choice is held, and dismiss. Hidden while there is no notice.
class SmartLayoutNoticeView final : public RoundedGround {
    Q_OBJECT

public:
    explicit SmartLayoutNoticeView(QuickPanelController& panel, QWidget* parent = nullptr);

private:
    void refresh();
    void refreshTint();

    QPointer<QuickPanelController> m_panel;
    AccentSymbol* m_symbol = nullptr;
    FittedLabel* m_title = nullptr;
    FittedLabel* m_detail = nullptr;
    ControlButton* m_undo = nullptr;
    ControlButton* m_resume = nullptr;
    SymbolButton* m_dismiss = nullptr;
};

} // namespace vesk
