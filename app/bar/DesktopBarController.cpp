/*
 * Holds the Desktop Bar's settings, stores finished edits and keeps the bar's window in step with
 * settings, screens, sleep and lock. A typical edit changes a copy of m_settings, hands it to
 * assign(), which announces it, and calls save(), which writes it and runs updateWindow(). System
 * notices reach updateWindow() through workspaceChanged() and screenChanged(). No window is built
 * before install() has supplied the model and the notch panel. Dragging and resizing run between
 * their begin and finish calls and end in a free placement, stored as an anchor relative to a
 * screen.
 */
#include "app/bar/DesktopBarController.h"

#include "app/bar/BarLog.h"
#include "app/bar/DesktopBarPanel.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/PanelDisplay.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/CompanionID.h"
#include "app/pet/PetFullScreen.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Screens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/DesktopWatch.h"
#include "platform/workspace/RunningApplications.h"
#include "platform/workspace/Workspace.h"
#include "shared/design/Symbols.h"

#include <QCollator>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace vesk {

namespace {

double clampScale(double scale)
{
    return std::clamp(scale, DesktopBarController::minimumScale, DesktopBarController::maximumScale);
}

// A stored scale the layout cannot divide by is held in range in memory; nothing is written.
DesktopBarConfiguration usable(DesktopBarConfiguration c)
{
    // std::clamp cannot bring a NaN into range, so a scale that is not finite becomes 1 instead of
    // being clamped.
    if (c.scale)
        c.scale = std::isfinite(*c.scale) ? clampScale(*c.scale) : 1.0;
    return c;
}

} // namespace

DesktopBarController::DesktopBarController(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_defaults(platform.defaults),
      m_screens(platform.screens),
      m_windows(platform.windows),
      m_wake(platform.wake),
      m_desktopWatch(platform.desktopWatch),
      m_workspace(platform.workspace),
      m_running(platform.runningApplications)
{
    // Data that does not decode leaves m_settings at its defaults. The raw bytes are copied aside
    // first, because the next save() writes over this key.
    if (const auto data = m_defaults.data(key)) {
        if (const auto stored = decode<DesktopBarConfiguration>(*data))
            m_settings = usable(*stored);
        else
            keepUnreadable(*data);
    } else if (m_defaults.contains(key)) {
        // The key exists but gives no data, so its text is kept instead, or empty bytes if it has
        // no text either.
        keepUnreadable(m_defaults.text(key).value_or(QString()).toUtf8());
    }
}

DesktopBarController::~DesktopBarController()
{
    m_settleTask.cancel();
}

void DesktopBarController::keepUnreadable(const QByteArray& data)
{
    const QString copy = key + QStringLiteral("-unreadable");
    // The same bytes are kept once, without a new write or warning at every launch. Different
    // bytes replace the earlier copy.
    if (m_defaults.data(copy) == data)
        return;
    m_defaults.setData(copy, data);
    qCWarning(lcBar) << "the stored Desktop Bar settings do not decode; they are kept under" << copy;
}

VeskModel* DesktopBarController::model() const
{
    return m_model;
}

void DesktopBarController::install(VeskModel& model, QuickPanelController& quickPanel)
{
    // A second call would connect every notice again and run each handler twice, so the first
    // model and panel stay for good.
    if (m_model)
        return;
    m_model = &model;
    m_quickPanel = &quickPanel;
    using platform::wake::Wake;
    using platform::windows::DesktopWatch;
    for (auto notice : {&DesktopWatch::applicationActivated, &DesktopWatch::applicationLaunched,
             &DesktopWatch::applicationTerminated, &DesktopWatch::desktopChanged})
        connect(&m_desktopWatch, notice, this, &DesktopBarController::workspaceChanged);
    // The sleep and lock flags are recorded even while the bar is disabled, when
    // workspaceChanged() returns at once. A bar enabled later therefore starts from the right
    // state.
    connect(&m_wake, &Wake::screensDidSleep, this, [this] {
        m_sleeping = true;
        workspaceChanged();
    });
    connect(&m_wake, &Wake::screensDidWake, this, [this] {
        m_sleeping = false;
        workspaceChanged();
    });
    connect(&m_wake, &Wake::sessionDidResignActive, this, [this] {
        m_locked = true;
        workspaceChanged();
    });
    connect(&m_wake, &Wake::sessionDidBecomeActive, this, [this] {
        m_locked = false;
        workspaceChanged();
    });
    // The presentation changes (full screen on or off) are watched for an enabled bar only.
    connect(&m_desktopWatch, &DesktopWatch::presentationChanged, this, &DesktopBarController::screenChanged);
    connect(
        &m_screens, &platform::screens::Screens::screenParametersChanged, this, &DesktopBarController::screenChanged);
    // A bar on the notch's display follows the notch to another screen.
    connect(&quickPanel.placement(), &NotchPlacement::displayChanged, this, &DesktopBarController::updateWindow);
    connect(&m_running, &platform::workspace::RunningApplications::applicationsChanged, this, [this] {
        if (enabled() && showsApps())
            refreshApps();
    });
    updateWindow();
    // This first fill happens even for a disabled bar or one without the apps module, so m_apps
    // does not wait for the bar to be shown.
    refreshApps();
}

// ---- edits ----

void DesktopBarController::assign(DesktopBarConfiguration next, bool announce)
{
    // Compared before the move empties `next`. With `announce` the signal goes out even for an
    // equal value; restoreConfiguration() passes false, so restoring the same layout stays silent.
    const bool changed = !(next == m_settings);
    m_settings = std::move(next);
    if (changed || announce)
        emit configurationChanged();
}

void DesktopBarController::save()
{
    emit userEdited();
    try {
        m_defaults.setData(key, encode(m_settings));
    } catch (const VeskError&) {
        // A value that cannot be written leaves the stored one in place.
    }
    // Clears the message of an earlier refusal. Edits that report an issue of their own return
    // before they get here.
    setIssue(std::nullopt);
    updateWindow();
    // Covers a bar that is showing its apps. addPin() and unpin() call refreshApps() themselves in
    // the opposite case, so a changed pin reaches m_apps either way.
    if (enabled() && showsApps())
        refreshApps();
}

void DesktopBarController::setIssue(std::optional<QString> issue)
{
    if (issue == m_issue)
        return;
    m_issue = std::move(issue);
    emit issueChanged();
}

void DesktopBarController::setEnabled(bool enabled)
{
    auto next = m_settings;
    next.enabled = enabled;
    assign(std::move(next), true);
    save();
}

void DesktopBarController::setMode(DesktopBarMode mode)
{
    auto next = m_settings;
    next.mode = mode;
    // Dock mode always includes the apps module: it is put in front here and on restore, and
    // toggle() refuses to remove it.
    if (mode == DesktopBarMode::dock
        && std::find(next.modules.begin(), next.modules.end(), DesktopBarModule::apps) == next.modules.end())
        next.modules.insert(next.modules.begin(), DesktopBarModule::apps);
    assign(std::move(next), true);
    save();
}

void DesktopBarController::setPlacement(DesktopBarPlacement placement)
{
    auto next = m_settings;
    next.placement = placement;
    assign(std::move(next), true);
    save();
}

void DesktopBarController::setDisplay(DesktopBarDisplay display)
{
    if (display == m_settings.display)
        return;
    auto next = m_settings;
    next.display = display;
    // A free bar's anchor names its own screen, which updateWindow() prefers to the chosen
    // display. Unless the anchor is dropped, picking another display would not move the bar.
    if (next.placement == DesktopBarPlacement::free) {
        next.anchor.reset();
        next.placement = DesktopBarPlacement::center;
    }
    assign(std::move(next), true);
    save();
}

void DesktopBarController::setOrientation(DesktopBarOrientation orientation)
{
    if (this->orientation() == orientation)
        return;
    // Origin and screen are taken from the window before the new orientation is assigned, as the
    // window may be moved afterwards. size() further down needs the opposite order: it reads the
    // orientation from m_settings, so the anchor is made after the first assign(). Without a
    // window on a screen the placement stays as it is.
    const auto origin = deskFrame() ? std::optional<Point>(deskFrame()->origin) : std::nullopt;
    const auto screen = windowScreen();
    auto next = m_settings;
    next.orientation = orientation;
    assign(std::move(next), true);
    if (origin && screen) {
        // The bar keeps its lower-left corner where it was.
        next = m_settings;
        next.anchor = DeskDisplayAnchor::make(companionID(*screen), *origin, size(*screen), screen->visibleFrame);
        next.placement = DesktopBarPlacement::free;
        assign(std::move(next), true);
    }
    save();
}

void DesktopBarController::setScale(double scale)
{
    if (!std::isfinite(scale))
        return;
    auto next = m_settings;
    next.scale = clampScale(scale);
    assign(std::move(next), true);
    save();
}

void DesktopBarController::toggle(DesktopBarModule module)
{
    auto next = m_settings;
    auto& list = next.modules;
    const auto it = std::find(list.begin(), list.end(), module);
    if (it != list.end()) {
        // The last module cannot be removed, nor the apps module in dock mode. Returning here
        // leaves the settings untouched, with no signal and no write.
        if (list.size() == 1 || (next.mode == DesktopBarMode::dock && module == DesktopBarModule::apps))
            return;
        list.erase(it);
    } else {
        list.push_back(module);
    }
    assign(std::move(next), true);
    save();
}

void DesktopBarController::move(DesktopBarModule module, int offset)
{
    auto next = m_settings;
    auto& list = next.modules;
    const auto it = std::find(list.begin(), list.end(), module);
    if (it == list.end() || offset == 0)
        return;
    // The index is taken before erase() invalidates the iterator. `target` is the final position,
    // so it needs no correction after the removal: moving apps by 1 in apps, music, sound gives
    // target 1, the erase leaves music, sound, and the insert makes music, apps, sound. A target
    // past either end is refused, not clamped.
    const auto index = static_cast<long>(it - list.begin());
    const long target = index + offset;
    if (target < 0 || target >= static_cast<long>(list.size()))
        return;
    list.erase(it);
    list.insert(list.begin() + target, module);
    assign(std::move(next), true);
    save();
}

void DesktopBarController::restoreConfiguration(const DesktopBarConfiguration& given)
{
    DesktopBarConfiguration clean = given;
    // Both lists are rebuilt from `given`, keeping the first of any repeated entry and the order
    // of the rest.
    clean.modules.clear();
    for (const DesktopBarModule m : given.modules)
        if (std::find(clean.modules.begin(), clean.modules.end(), m) == clean.modules.end())
            clean.modules.push_back(m);
    clean.pins.clear();
    std::set<QString> ids;
    for (const AppShortcut& pin : given.pins)
        if (!pin.id.isEmpty() && pin.id.size() <= 255 && ids.insert(pin.id).second)
            clean.pins.push_back(pin);
    // Cut after filtering, so that repeats and unusable ids take none of the 32 places: 40 pins
    // with 10 repeats among them keep all 30 distinct ones.
    if (clean.pins.size() > 32)
        clean.pins.resize(32);
    for (AppShortcut& pin : clean.pins)
        pin.name = pin.name.left(80);
    // The order of these two steps matters: an empty list first gets the clock, then dock mode
    // puts apps in front, so an empty dock layout ends as apps, clock.
    if (clean.modules.empty())
        clean.modules = {DesktopBarModule::clock};
    if (clean.mode == DesktopBarMode::dock
        && std::find(clean.modules.begin(), clean.modules.end(), DesktopBarModule::apps) == clean.modules.end())
        clean.modules.insert(clean.modules.begin(), DesktopBarModule::apps);
    const double scale = given.scale.value_or(1);
    clean.scale = std::isfinite(scale) ? clampScale(scale) : 1.0;
    assign(std::move(clean), false);
    save();
}

// ---- notices ----

void DesktopBarController::setEffective(const std::set<DesktopBarModule>& modules)
{
    // Reached from updateWindow() and hide() on many notices, so an unchanged set stops here. An
    // empty set means that the bar is not on show.
    if (modules == m_effectiveModules)
        return;
    m_effectiveModules = modules;
    if (!m_model)
        return;
    // The smart tile can name the playing track, so it needs the player followed just as the music
    // tile does.
    m_model->services().music().setBarFollowsPlayer(
        modules.contains(DesktopBarModule::music) || modules.contains(DesktopBarModule::smart));
    m_model->setDesktopBarModules(modules);
}

void DesktopBarController::workspaceChanged()
{
    if (!enabled())
        return;
    if (showsApps())
        refreshApps();
    screenChanged();
}

void DesktopBarController::screenChanged()
{
    if (!enabled())
        return;
    updateWindow();
    // The window is updated at once and again after settleDelay, for screen values that are still
    // changing when the notice comes. Each notice replaces the pending task, so a burst of five
    // gives five immediate updates and a single late one.
    m_settleTask.cancel();
    QPointer self(this);
    m_settleTask = m_clock.after(settleDelay, [self] {
        if (self)
            self->updateWindow();
    });
}

// ---- apps: the tiles of pinned and running applications, the pins, the application picker and
// what a click on a tile does ----

namespace {

using platform::workspace::RunningApplication;
using platform::workspace::Workspace;

const QString notInstalled = QStringLiteral("Choose an installed application.");
const QString tooManyPins = QStringLiteral("The Desktop Bar holds up to 32 pinned apps. Unpin one first.");

QIcon placeholderIcon()
{
    // Built on the first call rather than at program start, because a QPixmap needs a running
    // QGuiApplication. Later tiles share this one icon.
    static const QIcon icon(Symbols::pixmap(QStringLiteral("app.dashed"), 30, Qt::white));
    return icon;
}

// The icon the installed entry names: a theme icon or an image file.
QIcon entryIcon(const Workspace& workspace, const QString& id)
{
    // Every empty icon returned from this function sends refreshApps() on to the placeholder.
    if (!Workspace::acceptsID(id) || !workspace.applicationURL(id))
        return {};
    const auto name = workspace.applicationIcon(id);
    if (!name)
        return {};
    const QFileInfo file(*name);
    // An absolute path must point to an existing file; any other name is looked up in the icon
    // theme.
    if (file.isAbsolute())
        return file.isFile() ? QIcon(*name) : QIcon();
    return QIcon::fromTheme(*name);
}

} // namespace

bool DesktopBarController::showsApps() const
{
    return std::find(modules().begin(), modules().end(), DesktopBarModule::apps) != modules().end();
}

// Rebuilds m_apps as a whole: pins first in their stored order, then the running applications that
// are not pinned, sorted by name. An application that is both pinned and running gets one tile, in
// the pin's place.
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
    // The pointer leads into `running`, which must not change from here on.
    const auto runningWith = [&running](const QString& id) -> const RunningApplication* {
        const auto it = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.id == id; });
        return it == running.end() ? nullptr : &*it;
    };

    // Icons carry over from the previous list, so a tile keeps its icon object. DesktopBarApp
    // compares icons by cache key, and a freshly loaded copy would make an unchanged tile look
    // different.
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
    // Numeric mode compares digits by value, placing "Tool 2" before "Tool 10". The stable sort
    // keeps applications of equal name in the order they were reported.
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
        // The first source with an icon wins: the previous list, the running application, the
        // installed entry, then the placeholder. No tile is left to the caller without a source
        // tried.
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
    // Checked before the limit, so pinning an application that is already there does nothing, even
    // when the list is full, and raises no message.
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
    // Removes every entry with this id, since a stored list may repeat one; removing just the
    // first would leave the tile pinned.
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
    // One picker at a time: while it is open, another request brings it to the front.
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
    // The dialog's filter looks at the file name alone. The file must also resolve to an entry
    // with an accepted id that the workspace can find under that id, because activate() later
    // opens it by id and not by path.
    if (!entry || !Workspace::acceptsID(entry->id) || !m_workspace.applicationURL(entry->id)) {
        setIssue(notInstalled);
        return;
    }
    addPin(entry->id, entry->name.isEmpty() ? entry->id : entry->name);
}

void DesktopBarController::activate(const DesktopBarApp& app)
{
    // Clears the message of an earlier attempt, so whatever remains afterwards belongs to this
    // click.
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

// ---- the window, its size and placement ----

namespace {

using platform::screens::Screen;

double overlap(const Rect& a, const Rect& b)
{
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Both sides must be positive before multiplying: two rectangles 10 apart in each direction
    // would otherwise give -10 * -10 = 100. Rectangles that merely touch count as 0.
    return width > 0 && height > 0 ? width * height : 0;
}

// An edited or imported anchor outside 0...1 would put the bar off every screen.
DeskDisplayAnchor clamped(DeskDisplayAnchor anchor)
{
    anchor.x = std::isfinite(anchor.x) ? std::clamp(anchor.x, 0.0, 1.0) : 0.5;
    anchor.y = std::isfinite(anchor.y) ? std::clamp(anchor.y, 0.0, 1.0) : 0.0;
    return anchor;
}

} // namespace

double DesktopBarController::unscaledLength() const
{
    const bool vertical = orientation() == DesktopBarOrientation::vertical;
    double length = fixedLength;
    for (const DesktopBarModule m : modules())
        length += vertical ? desktopBarModule::preferredHeight(m) : desktopBarModule::preferredWidth(m);
    return length;
}

Size DesktopBarController::size(const Screen& screen) const
{
    const double s = scale();
    const Rect& v = screen.visibleFrame;
    // The thickness follows the scale alone, while the length is also capped at the visible area
    // less 24: at scale 1, a bar of 1500 on a screen 1280 wide becomes 1256. The lower bound of 1
    // keeps the length positive on a tiny area.
    if (orientation() == DesktopBarOrientation::vertical)
        return {88 * s, std::min(unscaledLength() * s, std::max(v.height() - 24, 1.0))};
    return {std::min(unscaledLength() * s, std::max(v.width() - 24, 1.0)), 64 * s};
}

std::optional<Rect> DesktopBarController::deskFrame() const
{
    return m_window ? std::optional<Rect>(m_window->frame()) : std::nullopt;
}

Rect DesktopBarController::frameOnDesk(const Screen& screen) const
{
    // A live window's frame wins over the computed one, since it may be in the middle of a drag.
    if (m_window)
        return m_window->frame();
    return computedFrame(screen, false);
}

Rect DesktopBarController::computedFrame(const Screen& screen, bool rounded) const
{
    const Rect& v = screen.visibleFrame;
    const Size s = size(screen);
    // A free placement needs an anchor; without one it falls through to the centred position
    // below.
    if (placement() == DesktopBarPlacement::free && anchor())
        return Rect{clamped(*anchor()).origin(s, v), s};
    // On a visible area from 0 to 1920, a bar 600 wide stands at 660 in the centre, 12 at the left
    // and 1308 at the right. One at the full capped length of 1896 stands at 12 in all three
    // cases.
    double x = v.midX() - s.width / 2;
    if (placement() == DesktopBarPlacement::left)
        x = v.minX() + 12;
    else if (placement() == DesktopBarPlacement::right)
        x = v.maxX() - s.width - 12;
    double y = orientation() == DesktopBarOrientation::vertical ? v.midY() - s.height / 2 : v.minY() + 8;
    if (rounded) {
        // std::round takes halves away from zero.
        x = std::round(x);
        y = std::round(y);
    }
    return Rect{{x, y}, s};
}

std::optional<Screen> DesktopBarController::chosenScreen() const
{
    const auto& screens = m_screens.screens();
    if (screens.empty())
        return std::nullopt;
    switch (display()) {
    case DesktopBarDisplay::notch:
        // Tried in order: the screen the notch panel is pinned to, the main screen, the first in
        // the list.
        if (m_quickPanel)
            if (auto pinned = panelDisplay::pinnedScreen(m_quickPanel->placement().display(), screens))
                return pinned;
        if (auto main = m_screens.mainScreen())
            return main;
        return screens.front();
    case DesktopBarDisplay::builtIn:
        // No fallback to another screen here: an empty result makes updateWindow() hide the bar,
        // unless a free bar's anchor names a screen that is present.
        return panelDisplay::pinnedScreen(PanelDisplay::builtIn, screens);
    case DesktopBarDisplay::primary:
        return screens.front();
    }
    return std::nullopt;
}

std::optional<Screen> DesktopBarController::screenWithID(const QString& id) const
{
    for (const Screen& s : m_screens.screens())
        if (companionID(s) == id)
            return s;
    return std::nullopt;
}

std::optional<Screen> DesktopBarController::windowScreen() const
{
    if (!m_window)
        return std::nullopt;
    const Rect frame = m_window->frame();
    std::optional<Screen> best;
    double most = 0;
    for (const Screen& s : m_screens.screens()) {
        const double area = overlap(s.frame, frame);
        // Starting from 0 with a strict comparison, a window off every screen yields no screen,
        // and of two equal overlaps the earlier screen stays.
        if (area > most) {
            most = area;
            best = s;
        }
    }
    return best;
}

void DesktopBarController::updateWindow()
{
    if (!m_model || !m_quickPanel)
        return;
    // A disabled bar needs no late update, so the one screenChanged() may have scheduled is
    // dropped.
    if (!enabled())
        m_settleTask.cancel();
    std::optional<Screen> target = chosenScreen();
    // A free bar stands on its anchor's screen; while that one is gone its fractions apply to the
    // chosen screen.
    if (placement() == DesktopBarPlacement::free && anchor())
        if (auto named = screenWithID(anchor()->display))
            target = named;
    // `!target` stands before the tests that read the screen's fields, which would otherwise
    // dereference an empty optional. The last test hides the bar while a full-screen window covers
    // its own display; one on another display does not matter.
    const bool hidden = !enabled() || m_sleeping || m_locked || !target || target->displayNumber == 0
        || target->visibleFrame.isEmpty()
        || PetFullScreen::current(m_screens, m_desktopWatch.windows()).contains(target->displayNumber);
    if (hidden) {
        hide();
        emit windowUpdated();
        return;
    }
    // Built the first time the bar has to be shown, and again after hide() has given up the window
    // of a disabled bar.
    if (!m_window)
        m_window = std::make_unique<DesktopBarPanel>(
            *this, *m_model, *m_quickPanel, DesktopBarPanel::Platform{m_clock, m_screens, m_windows});
    m_window->setLevel(mode());
    const Rect frame = computedFrame(*target, true);
    // While the drag grip moves the window, the pointer decides where it stands.
    if (!m_dragging && !(m_window->frame() == frame))
        m_window->setFrame(frame);
    if (!m_window->isVisible())
        m_window->orderFront();
    setEffective({modules().begin(), modules().end()});
    emit windowUpdated();
}

void DesktopBarController::hide()
{
    // Sleep, lock and full screen just order the window out and keep it for reuse. Disabling the
    // bar releases it, so m_window is null at once although the object is deleted later.
    if (m_window) {
        m_window->orderOut();
        // The bar may be switched off from its own face (its menu), so the window goes once that
        // call has returned.
        if (!enabled())
            m_window.release()->deleteLater();
    }
    setEffective({});
}

void DesktopBarController::place(Point origin, const Screen& screen)
{
    auto next = m_settings;
    // Recorded relative to the screen's visible area and the bar's present size, so the same
    // anchor can be applied to another screen if this one goes.
    next.anchor = DeskDisplayAnchor::make(companionID(screen), origin, size(screen), screen.visibleFrame);
    next.placement = DesktopBarPlacement::free;
    assign(std::move(next), true);
    save();
}

void DesktopBarController::beginDragging()
{
    m_dragging = true;
}

void DesktopBarController::finishDragging()
{
    // Cleared before place(), whose save() runs updateWindow(): with the flag still set, the
    // window would not take its computed frame. A window dropped off every screen stores no new
    // anchor.
    m_dragging = false;
    if (!m_window)
        return;
    if (const auto screen = windowScreen())
        place(m_window->frame().origin, *screen);
}

void DesktopBarController::beginResizing()
{
    m_resizing = true;
    // Emptied before the window check, so a resize without a window cannot use the corner of an
    // earlier one.
    m_resizeOrigin.reset();
    m_resizeTop.reset();
    m_resizeDisplay.reset();
    if (!m_window)
        return;
    const Rect frame = m_window->frame();
    m_resizeOrigin = frame.origin;
    m_resizeTop = frame.maxY();
    if (const auto screen = windowScreen())
        m_resizeDisplay = companionID(*screen);
}

void DesktopBarController::previewScale(double value)
{
    if (!std::isfinite(value))
        return;
    auto next = m_settings;
    next.scale = std::clamp(value, minimumScale, maximumScale);
    // Assigned but not saved: a preview stays in memory until finishResizing(). The new scale has
    // to be in m_settings before size() is called below, since size() reads it from there.
    assign(std::move(next), true);
    if (m_resizeOrigin && m_resizeDisplay) {
        if (const auto screen = screenWithID(*m_resizeDisplay)) {
            next = m_settings;
            next.placement = DesktopBarPlacement::free;
            const Size s = size(*screen);
            Point origin = *m_resizeOrigin;
            // A vertical bar keeps its top edge, a horizontal one its lower-left corner. With the
            // top at 500, growing from 400 to 480 high moves the origin from y 100 to y 20.
            if (orientation() == DesktopBarOrientation::vertical)
                origin.y = m_resizeTop.value_or(m_resizeOrigin->y + s.height) - s.height;
            next.anchor = DeskDisplayAnchor::make(companionID(*screen), origin, s, screen->visibleFrame);
            assign(std::move(next), true);
        }
    }
    updateWindow();
}

void DesktopBarController::finishResizing()
{
    // Without a matching beginResizing() nothing is written. Otherwise the last previewed scale
    // and anchor are stored by a single save().
    if (!m_resizing)
        return;
    m_resizing = false;
    m_resizeOrigin.reset();
    m_resizeTop.reset();
    m_resizeDisplay.reset();
    save();
}

} // namespace vesk
