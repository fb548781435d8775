#include "app/bar/DesktopBarController.h"

#include "app/bar/BarLog.h"
#include "app/bar/DesktopBarPanel.h"
#include "app/notch/NotchPlacement.h"
#include "app/pet/CompanionID.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Screens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/DesktopWatch.h"
#include "platform/workspace/RunningApplications.h"

#include <algorithm>
#include <cmath>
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
    if (const auto data = m_defaults.data(key)) {
        if (const auto stored = decode<DesktopBarConfiguration>(*data))
            m_settings = usable(*stored);
        else
            keepUnreadable(*data);
    } else if (m_defaults.contains(key)) {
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
    if (m_model)
        return;
    m_model = &model;
    m_quickPanel = &quickPanel;
    using platform::wake::Wake;
    using platform::windows::DesktopWatch;
    for (auto notice : {&DesktopWatch::applicationActivated, &DesktopWatch::applicationLaunched,
             &DesktopWatch::applicationTerminated, &DesktopWatch::desktopChanged})
        connect(&m_desktopWatch, notice, this, &DesktopBarController::workspaceChanged);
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
    refreshApps();
}

// ---- edits ----

void DesktopBarController::assign(DesktopBarConfiguration next, bool announce)
{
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
    setIssue(std::nullopt);
    updateWindow();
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
    clean.modules.clear();
    for (const DesktopBarModule m : given.modules)
        if (std::find(clean.modules.begin(), clean.modules.end(), m) == clean.modules.end())
            clean.modules.push_back(m);
    clean.pins.clear();
    std::set<QString> ids;
    for (const AppShortcut& pin : given.pins)
        if (!pin.id.isEmpty() && pin.id.size() <= 255 && ids.insert(pin.id).second)
            clean.pins.push_back(pin);
    if (clean.pins.size() > 32)
        clean.pins.resize(32);
    for (AppShortcut& pin : clean.pins)
        pin.name = pin.name.left(80);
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
    if (modules == m_effectiveModules)
        return;
    m_effectiveModules = modules;
    if (m_model)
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
    m_settleTask.cancel();
    QPointer self(this);
    m_settleTask = m_clock.after(settleDelay, [self] {
        if (self)
            self->updateWindow();
    });
}

} // namespace vesk
