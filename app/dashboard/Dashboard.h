#pragma once

#include "app/dashboard/DeskLesson.h"
#include "app/mydesk/DeskLibraryItem.h"
#include "app/dashboard/DeskStarter.h"
#include "app/mydesk/DeskPage.h"
#include "app/mydesk/DeskSurface.h"
#include "app/settings/VeskSettingsTab.h"
#include "shared/InstrumentReading.h"
#include "shared/VeskAppearance.h"
#include "shared/Module.h"
#include "shared/design/Dial.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::clock {
class Clock;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::screens {
class Screens;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class Animator;
class DashboardFooter;
class DashboardInstrument;
class DashboardPage;
class DashboardSheets;
class DashboardSidebar;
class DeskEditHistory;
class DesktopMusicController;
class LauncherController;
class QuickPanelController;
class VeskModel;

// The root view of the dashboard window: the sidebar, the page the model's desk page and module
// choose, the footer and the sheets over it. The window keeps one for the run, so its own state
// (editing, the inspected desk item) survives closing and reopening. Main thread only.
class Dashboard final : public QWidget {
    Q_OBJECT

public:
    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        // Opens the Settings window; none leaves it closed.
        std::function<void()> openSettings;
        // The desktop's scheme and motion wish, for the sheets' own windows.
        platform::appearance::DesktopAppearance* appearance = nullptr;
        // Tells the music section whether its window is really seen; none counts it seen while shown.
        platform::windows::Windows* windows = nullptr;
    };

    Dashboard(Platform platform, VeskModel& model, QuickPanelController& quickPanel,
        DesktopMusicController& desktopMusic, LauncherController& launcher, QWidget* parent = nullptr);
    ~Dashboard() override;

    VeskModel& model() const { return m_model; }
    QuickPanelController& quickPanel() const { return m_quickPanel; }
    DesktopMusicController& desktopMusic() const { return m_desktopMusic; }
    LauncherController& launcher() const { return m_launcher; }
    const Platform& platform() const { return m_platform; }

    // The My Desk editor's edit mode and the desk item it inspects.
    bool deskEditing() const { return m_deskEditing; }
    void setDeskEditing(bool editing);
    DeskSurface selectedSurface() const { return m_selectedSurface; }
    void setSelectedSurface(DeskSurface surface);
    // The Library item whose add sheet shows (or waits for the window); none while there is none.
    const std::optional<DeskLibraryItem>& adding() const { return m_adding; }
    void setAdding(const std::optional<DeskLibraryItem>& item);
    // The line above My Desk's editor after a starter desk was applied; never stored.
    const std::optional<QString>& setupMessage() const { return m_setupMessage; }
    void setSetupMessage(std::optional<QString> message);
    // The setup sheet applied a starter: My Desk opens at once, editing the starter's item, under
    // the message that says so.
    void starterApplied(DeskStarter starter);

    // Opens `module`'s section (the overview: My Desk), cross-fading unless motion is reduced.
    void select(Module module);
    // Shows a desk page (leaving any module section and editing), at once.
    void showPage(DeskPage page);
    // Opens My Desk editing `surface`.
    void arrange(DeskSurface surface);
    // A full refresh of the readings, not waited for.
    void startRefresh();
    // Opens the Settings window on `tab`.
    void openSettings(VeskSettingsTab tab);
    // What the dashboard does when the user acts on a Discover lesson.
    void performLesson(DeskLesson lesson);
    // A desk session asks to manage a notch layout's app shortcuts: Settings opens on them.
    void manageShortcuts(const QString& layout);

    DashboardSidebar& sidebar() const { return *m_sidebar; }
    DashboardFooter& footer() const { return *m_footer; }
    DashboardSheets& sheets() const { return *m_sheets; }
    // The whole desk's undo history of this dashboard, made on first use; never stored.
    DeskEditHistory& history();
    // The page shown; a change of desk page or module makes a new one on the next turn of the loop.
    DashboardPage* page() const { return m_page; }
    // The previous page fading out after `select`, or null.
    QWidget* crossFade() const { return m_crossFade; }
    std::optional<double> crossFadeOpacity() const;
    // The appearance stored under "vesk-appearance"; system when absent or unreadable.
    VeskAppearance storedAppearance() const;

    // The large instrument of a section: the module's dial over the reading's detail; `change`
    // makes the dial adjustable.
    static DashboardInstrument* instrument(Module module, InstrumentReading reading, Dial::Change change = {});

    // The instrument sections the page rule places, one per module (music serves the music module,
    // performance cpu and gpu). Each call makes a new widget, which the page takes; a section not
    // built yet is an empty widget.
    QWidget* audio();
    QWidget* power();
    QWidget* network();
    QWidget* storage();
    QWidget* music();
    QWidget* performance();

signals:
    void deskEditingChanged();
    void selectedSurfaceChanged();
    void addingChanged();
    void setupMessageChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void schedulePage();
    void showPageNow();
    void followAppearance();

    Platform m_platform;
    VeskModel& m_model;
    QuickPanelController& m_quickPanel;
    DesktopMusicController& m_desktopMusic;
    LauncherController& m_launcher;
    bool m_deskEditing = false;
    DeskSurface m_selectedSurface = DeskSurface::music;
    std::optional<DeskLibraryItem> m_adding;
    std::optional<QString> m_setupMessage;

    std::unique_ptr<Animator> m_animator;
    std::unique_ptr<DeskEditHistory> m_history;
    DashboardSidebar* m_sidebar = nullptr;
    QWidget* m_pages = nullptr;
    DashboardPage* m_page = nullptr;
    QPointer<QWidget> m_crossFade;
    int m_fade = 0;
    DashboardFooter* m_footer = nullptr;
    DashboardSheets* m_sheets = nullptr;
    bool m_pagePending = false;
    bool m_fadeNext = false;
};

} // namespace vesk
