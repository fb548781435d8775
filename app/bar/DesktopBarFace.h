#pragma once

#include "app/bar/BarTile.h"
#include "app/bar/BarTileSlot.h"
#include "app/bar/DesktopBarModule.h"
#include "shared/Date.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QScrollArea;

namespace platform::clock {
class Clock;
}
namespace platform::screens {
class Screens;
}

namespace vesk {

class BarButton;
class BarDragHandle;
class BarMenu;
class BarMenuRow;
class BarResizeHandle;
class BarTile;
class BarTileSlot;
class DesktopBarController;
class QuickPanelController;
class VeskModel;

// The face of the bar, laid out at scale 1: along the bar the brand button with its menu, the
// module tiles in their order (a separator before each, scrolling without indicators when the
// window is shorter), the drag grip, the customize button and the resize grip, on the dark rounded
// body with its border. It keeps no bar state; it follows the controller's orientation, modules and
// scale and the model's finish. Main thread only.
class DesktopBarFace final : public QWidget {
    Q_OBJECT

public:
    static constexpr double padding = 7;
    static constexpr double thickness = 64; // across a horizontal bar
    static constexpr double breadth = 88;   // across a vertical bar

    struct Platform {
        platform::clock::Clock& clock;
        const platform::screens::Screens& screens;
    };

    DesktopBarFace(DesktopBarController& bar, VeskModel& model, QuickPanelController& panel, Platform platform,
        QWidget* parent = nullptr);
    ~DesktopBarFace() override;

    // Where the face's points land on the screen, for the menus; the panel sets it.
    void setGlobalMapping(std::function<QPointF(QPointF)> toGlobal);

    bool brandMenu() const { return m_brandMenu; }
    void setBrandMenu(bool shown);
    // The apps tile's menu; the apps tile shows it while this is set.
    bool appsMenu() const { return m_appsMenu; }
    void setAppsMenu(bool shown);
    // A point of the face on the screen.
    QPointF toGlobal(QPointF point) const;
    BarMenu* brandMenuWindow() const;

    // One row of a menu of the bar: closes both menus, then runs the action.
    BarMenuRow* barAction(const QString& title, const QString& symbol, std::function<void()> action);

    // The slot of a module's tile; none while the module is not shown.
    BarTileSlot* tile(DesktopBarModule module) const;
    QScrollArea& moduleList() const { return *m_list; }
    // The module's tile; none while the module is not shown.
    template <typename T>
    T* tileOf(DesktopBarModule module) const;

signals:
    void appsMenuChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void layoutItems();
    void refreshBrandMenu();
    void scheduleMinute();
    void scheduleQuarter();
    BarTile* makeTile(DesktopBarModule module);

    DesktopBarController& m_bar;
    VeskModel& m_model;
    QuickPanelController& m_panel;
    platform::clock::Clock& m_clock;
    std::function<QPointF(QPointF)> m_toGlobal;

    BarButton* m_brand = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    BarDragHandle* m_drag = nullptr;
    BarButton* m_customize = nullptr;
    BarResizeHandle* m_resize = nullptr;
    std::map<DesktopBarModule, BarTileSlot*> m_tiles;
    QPointer<BarMenu> m_menu;
    bool m_brandMenu = false;
    bool m_appsMenu = false;
    struct Schedules;
    std::unique_ptr<Schedules> m_schedules;
};

template <typename T>
T* DesktopBarFace::tileOf(DesktopBarModule module) const
{
    BarTileSlot* slot = tile(module);
    return slot ? qobject_cast<T*>(slot->tileWidget()) : nullptr;
}

} // namespace vesk
