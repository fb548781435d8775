#pragma once

#include "app/mydesk/DeskPage.h"

#include <QWidget>

#include <map>

namespace vesk {

class Dashboard;
class PlainButton;
class SidebarItem;

// The dashboard's fixed column on the rail: the brand, one entry per desk page, and at the bottom
// the Launcher, "Help & tips" and Settings. The entry of the model's desk page is the current one,
// so Library stays current while a module section shows.
class DashboardSidebar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 184;
    // The window manager's title bar stays above the content, so the column starts below it.
    static constexpr int topPadding = 22;

    explicit DashboardSidebar(Dashboard& dashboard, QWidget* parent = nullptr);

    SidebarItem* item(DeskPage page) const { return m_items.at(page); }
    PlainButton& launcherButton() const { return *m_launcher; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshSelection();
    void refreshLauncher();

    Dashboard& m_dashboard;
    std::map<DeskPage, SidebarItem*> m_items;
    PlainButton* m_launcher = nullptr;
};

} // namespace vesk
