#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/mydesk/DeskAddDestination.h"
#include "app/mydesk/DeskLibraryItem.h"
#include "app/mydesk/DeskSurface.h"

#include <QString>
#include <QWidget>

#include <map>
#include <optional>

class QAbstractButton;

namespace platform::screens {
struct Screen;
class Screens;
} // namespace platform::screens

namespace vesk {

class ControlButton;
class DeskEditHistory;
class DesktopMusicController;
class FittedLabel;
class InkText;
class QuickPanelController;
class VeskModel;

// The sheet that puts a Library item on the desk: where it goes (and, for the player on the
// desktop, which style), then one undoable change of the whole desk through the owners. At a place
// where the item already is, the same button leads to its editor without changing anything. For the
// widget host it explains how to add the widgets and refreshes their readings. It re-reads the
// owners on each of their signals. Main thread only.
class DeskAddSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr double sheetWidth = 620;
    static constexpr double leastHeight = 300;
    // The sheet's height: 590 for an item of several places, else 470, at most the visible height
    // less 90, never under the least height (the content then scrolls).
    static double sheetHeight(DeskLibraryItem item, std::optional<double> visibleHeight);
    // The first place the sheet offers: for music the first where it is not yet, for the others
    // the first where they already are, else their first place.
    static DeskAddDestination initialDestination(
        DeskLibraryItem item, const QuickPanelController& panel, const DesktopMusicController& player);

    DeskAddSheet(DeskLibraryItem item, VeskModel& model, QuickPanelController& panel, DesktopMusicController& player,
        DeskEditHistory& history, platform::screens::Screens& screens, QWidget* parent = nullptr);
    ~DeskAddSheet() override;

    DeskLibraryItem item() const { return m_item; }
    DeskAddDestination destination() const { return m_destination; }
    void setDestination(DeskAddDestination destination);
    DesktopMusicLayout layout() const { return m_layout; }
    void setLayout(DesktopMusicLayout layout);

    // The confirm button's text; none for the widget host, which has Done instead.
    std::optional<QString> confirmText() const;
    // Makes the change the chosen place needs (one step, only when one is needed), closes the
    // sheet and reports the surface to edit. Nothing for the widget host.
    void apply();

signals:
    void dismiss();
    // The item is at its place: My Desk should show that surface.
    void added(DeskSurface surface);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Choice;

    bool active(DeskAddDestination destination) const;
    // The change of the chosen place, inside the history's step.
    void change();
    // The screen of the dashboard window, else the main screen.
    std::optional<platform::screens::Screen> deskScreen() const;
    void refresh();

    DeskLibraryItem m_item;
    VeskModel& m_model;
    QuickPanelController& m_panel;
    DesktopMusicController& m_player;
    DeskEditHistory& m_history;
    platform::screens::Screens& m_screens;
    DeskAddDestination m_destination;
    DesktopMusicLayout m_layout;

    InkText* m_symbol = nullptr;
    std::map<DeskAddDestination, QAbstractButton*> m_destinations;
    std::map<DesktopMusicLayout, QAbstractButton*> m_styles;
    QWidget* m_guide = nullptr;
    QWidget* m_stylesBlock = nullptr;
    QWidget* m_card = nullptr;
    InkText* m_cardSymbol = nullptr;
    FittedLabel* m_cardTitle = nullptr;
    FittedLabel* m_cardDetail = nullptr;
    FittedLabel* m_cardNote = nullptr;
    ControlButton* m_cancel = nullptr;
    ControlButton* m_update = nullptr;
    ControlButton* m_done = nullptr;
    ControlButton* m_confirm = nullptr;
};

} // namespace vesk
