/*
 * Remembers a page and a weakly held panel; pageChanged fires after the new page is stored, and
 * not when the same page is shown again.
 */
#include "app/tools/LauncherController.h"

#include "app/notch/QuickPanelController.h"

namespace vesk {

LauncherController::LauncherController(QObject* parent) : QObject(parent) {}

QuickPanelController* LauncherController::panel() const
{
    return m_panel;
}

void LauncherController::install(QuickPanelController& panel)
{
    m_panel = &panel;
}

void LauncherController::show(LauncherPage page)
{
    if (m_page != page) {
        m_page = page;
        emit pageChanged();
    }
}

} // namespace vesk
