#pragma once

#include "app/desk/DashboardSheet.h"
#include "app/mydesk/DeskLibraryItem.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QDialog;

namespace platform::appearance {
class DesktopAppearance;
}

namespace vesk {

class Dashboard;

// The sheets over the dashboard, following the model's sheet field: a window-modal dialog centred
// on the dashboard's window for each case with content (Escape closes it); setting another case
// replaces it, and closing it sets the field to none. A case without content is never shown as an
// empty dialog: the field returns to none.
class DashboardSheets final : public QObject {
    Q_OBJECT

public:
    DashboardSheets(Dashboard& dashboard, platform::appearance::DesktopAppearance* desktop);
    ~DashboardSheets() override;

    QDialog* dialog() const { return m_dialog; }
    std::optional<DashboardSheet> showing() const { return m_showing; }

    // Shows what the field asks for; a sheet waits until the dashboard is on screen and its window
    // is up on the window system: shown in the dashboard's own show, the sheet would reach the window
    // manager first, with no parent yet to keep it above and give the keys to.
    void follow();
    // The window closes: so does its sheet, and the field is cleared.
    void closeWithWindow();

    // The Library's add sheet, following the dashboard's `adding`; Escape, Cancel and Done close it.
    QDialog* addDialog() const { return m_addDialog; }
    void followAdding();

private:
    // A window-modal dialog on the dashboard in the model's finish and the window's appearance.
    QDialog* makeDialog(const QString& name, const QString& title);
    QDialog* makeDiscover();
    QDialog* makeBar();
    QDialog* makeLayouts();
    QDialog* makeSessions();
    QDialog* makeSetup();
    QDialog* makeWelcome();
    bool windowIsUp() const;
    void dropDialog();
    QDialog* makeAdd(DeskLibraryItem item);
    void dropAddDialog();

    Dashboard& m_dashboard;
    platform::appearance::DesktopAppearance* m_desktop;
    QPointer<QDialog> m_dialog;
    std::optional<DashboardSheet> m_showing;
    QPointer<QDialog> m_addDialog;
    std::optional<DeskLibraryItem> m_addShowing;
};

} // namespace vesk
