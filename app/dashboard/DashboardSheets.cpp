/*
 * Shows dialogs to match two values held elsewhere: the model's dashboard sheet and the
 * dashboard's item being added. Each value has its own dialog pointer and a record of what is
 * showing, so the two kinds do not displace each other. A change of value runs follow or
 * followAdding, which drops the old dialog and shows the new one. When the user closes a dialog,
 * its finished signal clears the record first and the value second, so the resulting change finds
 * nothing left to do.
 */
#include "app/dashboard/DashboardSheets.h"

#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarSettings.h"
#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardLog.h"
#include "app/dashboard/DeskLesson.h"
#include "app/dashboard/DeskSetupView.h"
#include "app/dashboard/WelcomeView.h"
#include "app/dashboard/DiscoverSheet.h"
#include "app/desk/DeskLayoutsView.h"
#include "app/desk/DeskSessionSheet.h"
#include "app/mydesk/DeskAddSheet.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "shared/Json.h"
#include "shared/design/ViewEnvironment.h"

#include <QDialog>
#include <QVBoxLayout>
#include <QWindow>

namespace vesk {

DashboardSheets::DashboardSheets(Dashboard& dashboard, platform::appearance::DesktopAppearance* desktop)
    : QObject(&dashboard), m_dashboard(dashboard), m_desktop(desktop)
{
    connect(&dashboard.model(), &VeskModel::dashboardSheetChanged, this, &DashboardSheets::follow);
    connect(&dashboard, &Dashboard::addingChanged, this, &DashboardSheets::followAdding);
}

// The dialogs are children of the dashboard's window, not of this object, so they would outlive it
// unless dropped here.
DashboardSheets::~DashboardSheets()
{
    dropDialog();
    dropAddDialog();
}

void DashboardSheets::follow()
{
    const std::optional<DashboardSheet> wanted = m_dashboard.model().dashboardSheet();
    // Also ends the round trip after a sheet closes: both sides are empty by then, so the second
    // call stops here.
    if (wanted == m_showing)
        return;
    dropDialog();
    m_showing.reset();
    // With the dashboard hidden, the request stays in the model and m_showing stays empty, so a
    // later call can still show it.
    if (!wanted || !m_dashboard.isVisible())
        return;
    if (!isAvailable(*wanted)) {
        qCInfo(lcDashboard) << "The" << rawText(*wanted) << "sheet has no content yet; it is not shown.";
        // Clears the request so that it does not linger. m_showing is already empty, so the call
        // this sets off returns at the first comparison.
        m_dashboard.model().setDashboardSheet(std::nullopt);
        return;
    }
    if (!windowIsUp()) {
        // Tries again on a later turn of the event loop. The retry reads the wanted sheet afresh,
        // so a request changed or withdrawn meanwhile is respected.
        QMetaObject::invokeMethod(this, &DashboardSheets::follow, Qt::QueuedConnection);
        return;
    }
    // Recorded before the dialog is made and shown, so a repeated signal for the same sheet does
    // not open a second one.
    m_showing = wanted;
    // Discover is the last arm and takes whatever the tests before it did not match, so a new
    // sheet kind needs its own arm.
    m_dialog = *wanted == DashboardSheet::bar ? makeBar()
        : *wanted == DashboardSheet::layouts  ? makeLayouts()
        : *wanted == DashboardSheet::sessions ? makeSessions()
        : *wanted == DashboardSheet::setup    ? makeSetup()
        : *wanted == DashboardSheet::welcome  ? makeWelcome()
                                              : makeDiscover();
    // The handler keeps the pointer of its own dialog and compares it with the member, so a dialog
    // that has been replaced cannot clear its successor's state.
    QDialog* dialog = m_dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog != m_dialog)
            return;
        // Deletion is deferred because this code runs inside a signal of the dialog itself.
        dialog->deleteLater();
        m_dialog = nullptr;
        m_showing.reset();
        m_dashboard.model().setDashboardSheet(std::nullopt);
    });
    // show returns at once, unlike exec, so the rest of the method runs while the sheet is open.
    dialog->show();
    // Each appearance records the edition seen, even when the sheet is closed at once.
    if (*wanted == DashboardSheet::discover)
        m_dashboard.platform().defaults.setInteger(lessons::readEditionKey, lessons::currentEdition);
}

// A widget can count as visible before its native window is. The handle is null until that window
// has been created, hence both tests.
bool DashboardSheets::windowIsUp() const
{
    const QWindow* handle = m_dashboard.window()->windowHandle();
    return handle && handle->isVisible();
}

// Closes both dialogs and withdraws both requests, so neither comes back by itself when the window
// is shown again. The records are reset before the values, which makes the calls to follow and
// followAdding return at once.
void DashboardSheets::closeWithWindow()
{
    dropDialog();
    m_showing.reset();
    m_dashboard.model().setDashboardSheet(std::nullopt);
    dropAddDialog();
    m_addShowing.reset();
    m_dashboard.setAdding(std::nullopt);
}

// Works as follow does, for the item being added. There is no availability test, since makeAdd can
// take any item. Choosing another item while the sheet is open replaces the dialog, because a
// sheet is built for one item.
void DashboardSheets::followAdding()
{
    const std::optional<DeskLibraryItem> wanted = m_dashboard.adding();
    if (wanted == m_addShowing)
        return;
    dropAddDialog();
    m_addShowing.reset();
    if (!wanted || !m_dashboard.isVisible())
        return;
    if (!windowIsUp()) {
        QMetaObject::invokeMethod(this, &DashboardSheets::followAdding, Qt::QueuedConnection);
        return;
    }
    m_addShowing = wanted;
    m_addDialog = makeAdd(*wanted);
    QDialog* dialog = m_addDialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog != m_addDialog)
            return;
        dialog->deleteLater();
        m_addDialog = nullptr;
        m_addShowing.reset();
        m_dashboard.setAdding(std::nullopt);
    });
    dialog->show();
}

// Closes the dialog from code without treating it as the user's dismissal. The member is cleared
// and the finished handler disconnected before hiding, so the value that asked for the new dialog
// is not wiped. Does nothing when no dialog is open.
void DashboardSheets::dropAddDialog()
{
    if (!m_addDialog)
        return;
    QDialog* dialog = m_addDialog;
    m_addDialog = nullptr;
    dialog->disconnect(this);
    dialog->hide();
    dialog->deleteLater();
}

QDialog* DashboardSheets::makeAdd(DeskLibraryItem item)
{
    QDialog* dialog = makeDialog(QStringLiteral("dashboard-sheet-add"), deskLibrary::title(item));
    Dashboard& dashboard = m_dashboard;
    auto* sheet = new DeskAddSheet(item, dashboard.model(), dashboard.quickPanel(), dashboard.desktopMusic(),
        dashboard.history(), dashboard.platform().screens);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    // The dialog takes exactly the size its content asks for and follows it when that changes; the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Rejecting the dialog emits finished, so a dismissal from inside the sheet takes the same
    // cleanup path as closing the window.
    connect(sheet, &DeskAddSheet::dismiss, dialog, &QDialog::reject);
    // The item went to its place: My Desk edits that surface.
    connect(sheet, &DeskAddSheet::added, &dashboard, &Dashboard::arrange);
    return dialog;
}

// The counterpart of dropAddDialog for the model's sheets. The deferred deletion lets it be called
// from within a signal of the dialog's own content.
void DashboardSheets::dropDialog()
{
    if (!m_dialog)
        return;
    QDialog* dialog = m_dialog;
    m_dialog = nullptr;
    dialog->disconnect(this);
    dialog->hide();
    dialog->deleteLater();
}

// Makes the empty frame shared by all the sheets; each maker adds its content and layout. The
// caller keeps the pointer and decides when to show and delete it.
QDialog* DashboardSheets::makeDialog(const QString& name, const QString& title)
{
    auto* dialog = new QDialog(m_dashboard.window());
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // Blocks input to the dashboard's window while the sheet is open, but not to unrelated windows
    // of the application.
    dialog->setWindowModality(Qt::WindowModal);
    auto& environment = ViewEnvironment::install(*dialog, m_desktop);
    // The sheet draws in the model's finish and the dashboard window's appearance.
    auto follow = [this, &environment] {
        environment.setFinish(m_dashboard.model().finish());
        // When no environment is found for the dashboard, the dialog keeps the scheme it already
        // has.
        if (auto* window = ViewEnvironment::find(&m_dashboard))
            environment.setExplicitScheme(window->explicitScheme());
    };
    // Run once by hand, as the signals below report only later changes. The dialog is their
    // receiver, so the connections end when it is deleted.
    follow();
    connect(&m_dashboard.model(), &VeskModel::finishChanged, dialog, follow);
    connect(&m_dashboard.model(), &VeskModel::appearanceChanged, dialog, follow);
    return dialog;
}

QDialog* DashboardSheets::makeBar()
{
    QDialog* dialog = makeDialog(QStringLiteral("dashboard-sheet-bar"), QStringLiteral("Desktop Bar"));
    auto* sheet = new DesktopBarSettings(m_dashboard.quickPanel().desktopBar());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(sheet, &DesktopBarSettings::dismiss, dialog, &QDialog::reject);
    return dialog;
}

QDialog* DashboardSheets::makeLayouts()
{
    QDialog* dialog = makeDialog(QStringLiteral("dashboard-sheet-layouts"), QStringLiteral("Layouts"));
    // The same view as on the layouts page, which passes true for this flag where the sheet passes
    // false.
    auto* sheet = new DeskLayoutsView(m_dashboard.model(), m_dashboard.quickPanel(), false, &m_dashboard.history());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(sheet, &DeskLayoutsView::dismiss, dialog, &QDialog::reject);
    return dialog;
}

QDialog* DashboardSheets::makeSessions()
{
    QDialog* dialog = makeDialog(QStringLiteral("dashboard-sheet-sessions"), QStringLiteral("Desk Sessions"));
    Dashboard& dashboard = m_dashboard;
    // The sheet hands back a layout's name and the dashboard takes it from there, so the sheet
    // needs no knowledge of the dashboard.
    auto* sheet = new DeskSessionSheet(dashboard.model(), dashboard.quickPanel(), dashboard.platform().clock,
        [&dashboard](const QString& layout) { dashboard.manageShortcuts(layout); });
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(sheet, &DeskSessionSheet::dismiss, dialog, &QDialog::reject);
    return dialog;
}

QDialog* DashboardSheets::makeSetup()
{
    QDialog* dialog = makeDialog(QStringLiteral("dashboard-sheet-setup"), QStringLiteral("Choose a Desk Setup"));
    Dashboard& dashboard = m_dashboard;
    auto* sheet =
        new DeskSetupView(dashboard.model(), dashboard.quickPanel(), dashboard.history(), dashboard.platform().clock);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // applied tells the dashboard that a setup was chosen, while dismiss closes the dialog. They
    // are separate signals, so closing without a choice reports nothing.
    connect(sheet, &DeskSetupView::applied, &dashboard, &Dashboard::starterApplied);
    connect(sheet, &DeskSetupView::dismiss, dialog, &QDialog::reject);
    return dialog;
}

QDialog* DashboardSheets::makeWelcome()
{
    QDialog* dialog = makeDialog(QStringLiteral("dashboard-sheet-welcome"), QStringLiteral("Welcome to Tallowmere"));
    Dashboard& dashboard = m_dashboard;
    auto* sheet = new WelcomeView(dashboard.model(), dashboard.quickPanel(), dashboard.history(), dashboard.launcher(),
        dashboard.platform().clock);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(sheet, &WelcomeView::dismiss, dialog, &QDialog::reject);
    return dialog;
}

QDialog* DashboardSheets::makeDiscover()
{
    QDialog* dialog = makeDialog(QStringLiteral("dashboard-sheet-discover"), QStringLiteral("Discover Tallowmere"));

    // Actions that would open a sheet or tab with nothing in it yet stay disabled.
    std::set<DeskLesson> unavailable;
    // The set is filled when the sheet is made and handed over once, so it reflects what is
    // available at that opening.
    if (!isAvailable(DashboardSheet::layouts))
        unavailable.insert(DeskLesson::layouts);
    if (!isAvailable(DashboardSheet::bar))
        unavailable.insert(DeskLesson::bar);
    if (!isAvailable(DashboardSheet::sessions))
        unavailable.insert(DeskLesson::sessions);
    auto* sheet = new DiscoverSheet(unavailable);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Goes to the dashboard, not to this object. If a lesson asks the model for another sheet,
    // follow replaces this dialog with that one.
    connect(sheet, &DiscoverSheet::perform, &m_dashboard, &Dashboard::performLesson);
    connect(sheet, &DiscoverSheet::dismiss, dialog, &QDialog::reject);
    return dialog;
}

} // namespace vesk
