// The controller's apps module: the tiles of pinned and running applications, the pins, the
// application picker and what a click on a tile does.
#include "app/bar/BarLog.h"
#include "app/bar/DesktopBarController.h"
#include "platform/workspace/RunningApplications.h"
#include "platform/workspace/Workspace.h"
#include "shared/design/Symbols.h"

#include <QCollator>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>

namespace vesk {

namespace {

using platform::workspace::RunningApplication;
using platform::workspace::Workspace;

const QString notInstalled = QStringLiteral("Choose an installed application.");
const QString tooManyPins = QStringLiteral("The Desktop Bar holds up to 32 pinned apps. Unpin one first.");

QIcon placeholderIcon()
{
    static const QIcon icon(Symbols::pixmap(QStringLiteral("app.dashed"), 30, Qt::white));
    return icon;
}

// The icon the installed entry names: a theme icon or an image file.
QIcon entryIcon(const Workspace& workspace, const QString& id)
{
    if (!Workspace::acceptsID(id) || !workspace.applicationURL(id))
        return {};
    const auto name = workspace.applicationIcon(id);
    if (!name)
        return {};
    const QFileInfo file(*name);
    if (file.isAbsolute())
        return file.isFile() ? QIcon(*name) : QIcon();
    return QIcon::fromTheme(*name);
}

} // namespace

bool DesktopBarController::showsApps() const
{
    return std::find(modules().begin(), modules().end(), DesktopBarModule::apps) != modules().end();
}

void DesktopBarController::refreshApps()
{
    // One running entry per id: an active instance replaces the one kept, else the first stays.
    std::vector<RunningApplication> running;
    for (const RunningApplication& app : m_running.applications()) {
        if (!Workspace::acceptsID(app.id))
            continue;
        const auto kept = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.id == app.id; });
        if (kept == running.end())
            running.push_back(app);
        else if (app.active)
            *kept = app;
    }
    const auto runningWith = [&running](const QString& id) -> const RunningApplication* {
        const auto it = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.id == id; });
        return it == running.end() ? nullptr : &*it;
    };

    std::map<QString, QIcon> icons;
    for (const DesktopBarApp& app : m_apps)
        icons.try_emplace(app.id, app.icon);

    struct Entry {
        QString id;
        QString name;
    };
    std::vector<Entry> entries;
    std::set<QString> pinned;
    // A stored list that repeats an id shows it once.
    for (const AppShortcut& pin : m_settings.pins)
        if (pinned.insert(pin.id).second)
            entries.push_back({pin.id, pin.shownName()});
    std::vector<Entry> unpinned;
    for (const RunningApplication& app : running)
        if (!pinned.contains(app.id))
            unpinned.push_back({app.id, app.name.isEmpty() ? app.id : app.name});
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(unpinned.begin(), unpinned.end(),
        [&collator](const Entry& a, const Entry& b) { return collator.compare(a.name, b.name) < 0; });
    entries.insert(entries.end(), unpinned.begin(), unpinned.end());

    std::vector<DesktopBarApp> next;
    next.reserve(entries.size());
    for (const Entry& entry : entries) {
        const RunningApplication* instance = runningWith(entry.id);
        DesktopBarApp app;
        app.id = entry.id;
        app.name = instance && !instance->name.isEmpty() ? instance->name : entry.name;
        if (app.name.isEmpty())
            app.name = entry.id;
        if (const auto cached = icons.find(entry.id); cached != icons.end())
            app.icon = cached->second;
        if (app.icon.isNull() && instance)
            app.icon = m_running.icon(entry.id);
        if (app.icon.isNull())
            app.icon = entryIcon(m_workspace, entry.id);
        if (app.icon.isNull())
            app.icon = placeholderIcon();
        app.isRunning = instance != nullptr;
        app.isPinned = pinned.contains(entry.id);
        app.isFrontmost = instance && instance->active;
        next.push_back(std::move(app));
    }
    m_apps = std::move(next);
    emit appsChanged();
}

void DesktopBarController::pin(const DesktopBarApp& app)
{
    addPin(app.id, app.name);
}

void DesktopBarController::addPin(const QString& id, const QString& name)
{
    const auto& pins = m_settings.pins;
    if (std::any_of(pins.begin(), pins.end(), [&id](const AppShortcut& p) { return p.id == id; }))
        return;
    // The limits a stored configuration is held to, so that a layout restored later keeps the pin.
    if (pins.size() >= maximumPins) {
        setIssue(tooManyPins);
        return;
    }
    if (id.isEmpty() || id.size() > maximumPinID || !Workspace::acceptsID(id)) {
        setIssue(notInstalled);
        return;
    }
    auto next = m_settings;
    next.pins.push_back(AppShortcut{id, name.left(maximumPinName)});
    assign(std::move(next), true);
    save();
    if (!(enabled() && showsApps()))
        refreshApps();
}

void DesktopBarController::unpin(const DesktopBarApp& app)
{
    auto next = m_settings;
    std::erase_if(next.pins, [&app](const AppShortcut& p) { return p.id == app.id; });
    assign(std::move(next), true);
    save();
    if (!(enabled() && showsApps()))
        refreshApps();
}

QFileDialog* DesktopBarController::picker() const
{
    return m_picker;
}

void DesktopBarController::chooseApp()
{
    if (m_picker) {
        m_picker->raise();
        m_picker->activateWindow();
        return;
    }
    auto* dialog =
        new QFileDialog(nullptr, QStringLiteral("Pin an application to the desktop bar"), applicationsFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Desktop entries (*.desktop)"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Pin App"));
    dialog->setWindowModality(Qt::NonModal);
    m_picker = dialog;
    QPointer self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty())
            self->pinChosen(path);
    });
    // Never a nested event loop: the bar, the notch panel and the tray stay alive meanwhile.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DesktopBarController::pinChosen(const QString& path)
{
    const auto entry = m_workspace.applicationAt(path);
    if (!entry || !Workspace::acceptsID(entry->id) || !m_workspace.applicationURL(entry->id)) {
        setIssue(notInstalled);
        return;
    }
    addPin(entry->id, entry->name.isEmpty() ? entry->id : entry->name);
}

void DesktopBarController::activate(const DesktopBarApp& app)
{
    setIssue(std::nullopt);
    // A running application comes forward and is never opened again: many programs would show a
    // second window.
    if (m_running.activate(app.id))
        return;
    // Only an installed entry's id opens; a pin from an imported layout is never a path or a command.
    if (!Workspace::acceptsID(app.id) || !m_workspace.applicationURL(app.id)) {
        setIssue(app.name + QStringLiteral(" is unavailable. Reinstall it or unpin it."));
        return;
    }
    if (const auto error = m_workspace.openApplication(app.id, true)) {
        qCWarning(lcBar) << "could not open" << app.id << ":" << *error;
        setIssue(app.name + QStringLiteral(" could not be opened."));
    }
}

} // namespace vesk
