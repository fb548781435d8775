#pragma once

#include "app/mydesk/DeskSurface.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QShortcut;
class QVBoxLayout;

namespace platform::clock {
class Clock;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::screens {
class Screens;
}

namespace vesk {

class ControlButton;
class Dashboard;
class DeskEditHistory;
class DeskInspectorFrame;
class DeskPreview;
class DeskPreviewBlock;
class DeskSurfaceCards;
class DesktopMusicController;
class InkText;
class OverviewDials;
class PlainButton;
class QuickPanelController;
class VeskModel;

// The My Desk page: the desk preview beside the cards of what is on the desk and the overview
// dials, or, while editing, the preview beside the inspector of the chosen surface. Every change
// it makes to the desk is one step of the dashboard's whole-desk history. It follows the
// dashboard's editing flag and chosen surface and the owners' signals; it is not rebuilt on a
// change. Main thread only.
class MyDeskView final : public QWidget {
    Q_OBJECT

public:
    enum class Arrangement { overview, wide, narrow };

    static constexpr double defaultWindowHeight = 760;
    static constexpr double wideWidth = 360 + 24 + 320; // the least width of the wide arrangement
    // The preview's greatest height in an arrangement for a dashboard window of `windowHeight`.
    static double previewMaximum(Arrangement arrangement, double windowHeight);

    MyDeskView(VeskModel& model, QuickPanelController& panel, DesktopMusicController& player, DeskEditHistory& history,
        Dashboard& dashboard, std::function<void()> add, QWidget* parent = nullptr);
    ~MyDeskView() override;

    VeskModel& model() const { return m_model; }
    QuickPanelController& panel() const { return m_panel; }
    DesktopMusicController& player() const { return m_player; }
    DeskEditHistory& history() const { return m_history; }
    platform::screens::Screens& screens() const;
    platform::clock::Clock& clock() const;
    platform::defaults::Defaults& defaults() const;

    // The dashboard's editing flag and chosen surface.
    bool editing() const;
    DeskSurface surface() const;
    // Chooses a surface and turns editing on, as a card or the preview does; not a desk change.
    void choose(DeskSurface surface);
    // Opens the Library.
    void add() const;
    // Opens the Settings window on its Desk Pet tab.
    void openPetSettings() const;

    // The screen the preview shows: the chosen display while it is attached, else the first.
    std::optional<platform::screens::Screen> screen() const;
    const std::optional<QString>& selectedDisplay() const { return m_selectedDisplay; }
    void setSelectedDisplay(const std::optional<QString>& display);
    // Whether a surface (the chosen one without an argument) is on the desk.
    bool enabled() const { return enabled(surface()); }
    bool enabled(DeskSurface surface) const;
    // The surfaces on the desk, in the order notch, music, bar, pet.
    std::vector<DeskSurface> active() const;
    // Switches the chosen surface on or off as one desk change, also when it already is.
    void setSelection(bool on);
    // Switches a surface on or off through its owner, without a step of its own.
    void switchSurface(DeskSurface surface, bool on);

    // The expanded state of the shown inspector's collapsible group; closed on every new surface.
    bool advanced() const { return m_advanced; }
    void setAdvanced(bool advanced);
    bool showDials() const { return m_showDials; }
    void setShowDials(bool show);
    // The dashboard window's last known height.
    double windowHeight() const { return m_windowHeight; }
    Arrangement arrangement() const { return m_arrangement; }

    // Runs a desk change as one step of the whole-desk history.
    void perform(const std::function<void()>& change);
    // Places the player or the bar at `origin` on the preview screen; inside `perform`.
    void move(DeskSurface surface, Point origin);
    // The chosen surface back to its defaults; inside `perform`.
    void resetSurface();
    // Moves the chosen surface by the offset (y up) on the screen that holds it, as one step; nothing
    // for a bar without its window.
    void nudge(double x, double y);
    // Centres the chosen surface on the preview screen's visible frame, as one step.
    void centre();
    void undo();
    void redo();

    DeskPreview& preview() const;
    DeskPreviewBlock& previewBlock() const { return *m_block; }
    DeskSurfaceCards& cards() const { return *m_cards; }
    DeskInspectorFrame& inspector() const { return *m_inspector; }
    OverviewDials& dials() const { return *m_dials; }

    // As wide as the page column may be: the column places the page at its left at its hint.
    QSize sizeHint() const override;

signals:
    void advancedChanged();
    void showDialsChanged();
    void selectedDisplayChanged();
    void windowHeightChanged();
    // What the page shows may have changed: the mode, the chosen surface or display, a surface
    // on or off, an owner's state. The page's pieces follow it.
    void changed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void scheduleRefresh();
    void followMode();
    void arrange();
    void followHistory();
    void applyColors();
    // The screen that holds most of `frame`, else the preview screen.
    std::optional<platform::screens::Screen> screenHolding(const Rect& frame) const;

    VeskModel& m_model;
    QuickPanelController& m_panel;
    DesktopMusicController& m_player;
    DeskEditHistory& m_history;
    Dashboard& m_dashboard;
    std::function<void()> m_add;

    std::optional<QString> m_selectedDisplay;
    bool m_advanced = false;
    bool m_showDials = false;
    double m_windowHeight = defaultWindowHeight;
    Arrangement m_arrangement = Arrangement::overview;
    QWidget* m_watchedWindow = nullptr;
    bool m_followsEnvironment = false;
    bool m_refreshPending = false;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_header = nullptr;
    InkText* m_editingTitle = nullptr;
    ControlButton* m_undo = nullptr;
    ControlButton* m_redo = nullptr;
    QShortcut* m_undoKey = nullptr;
    QShortcut* m_redoKey = nullptr;
    QWidget* m_area = nullptr;
    QBoxLayout* m_areaLayout = nullptr;
    DeskPreviewBlock* m_block = nullptr;
    DeskSurfaceCards* m_cards = nullptr;
    DeskInspectorFrame* m_inspector = nullptr;
    PlainButton* m_homeUndo = nullptr;
    OverviewDials* m_dials = nullptr;
};

} // namespace vesk
