#pragma once

#include "app/dashboard/SheetView.h"
#include "app/dashboard/DeskStarter.h"

class QAbstractButton;

#include <map>
#include <memory>

namespace platform::clock {
class Clock;
}

namespace vesk {

class Animator;
class ControlButton;
class DeskEditHistory;
class DeskSetupPreview;
class FittedLabel;
class QuickPanelController;
class VeskModel;

// The starter desk sheet: the three starters as cards over a miniature of the chosen one. Nothing
// changes until "Use this desk"; it and "Keep my current desk" close the starter offer. When the
// live desk cannot be read, "Use this desk" says so and the sheet and the offer stay open.
class DeskSetupView final : public SheetView {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 700;
    static constexpr double cardDuration = 0.18;
    static inline const QString unreadable = QStringLiteral("Your desk couldn’t be read, so nothing was changed.");

    DeskSetupView(VeskModel& model, QuickPanelController& panel, DeskEditHistory& history,
        platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~DeskSetupView() override;

    DeskStarter choice() const { return m_choice; }
    // As pressing the starter's card.
    void choose(DeskStarter starter);
    // The two buttons' actions.
    void keep();
    void useChoice();

    DeskSetupPreview& preview() const { return *m_preview; }
    QAbstractButton& card(DeskStarter starter) const;
    // How far each card has turned towards chosen, 0 to 1.
    double cardProgress(DeskStarter starter) const;
    ControlButton& keepButton() const { return *m_keep; }
    ControlButton& applyButton() const { return *m_apply; }
    QString detail() const;
    // The line under the buttons after a starter could not be applied; empty otherwise.
    QString failure() const;

signals:
    void applied(DeskStarter starter);
    void dismiss();

protected:
    // Return presses "Use this desk" from anywhere in the sheet.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Card;
    class BrandTile;

    VeskModel& m_model;
    QuickPanelController& m_panel;
    DeskEditHistory& m_history;
    std::unique_ptr<Animator> m_animator;
    DeskStarter m_choice = DeskStarter::music;
    DeskSetupPreview* m_preview = nullptr;
    std::map<DeskStarter, Card*> m_cards;
    FittedLabel* m_detail = nullptr;
    FittedLabel* m_failure = nullptr;
    ControlButton* m_keep = nullptr;
    ControlButton* m_apply = nullptr;
};

} // namespace vesk
