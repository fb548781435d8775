/*
 * Keeps the desktop music player in step with a settings store that two programs share. A reload
 * reads the settings into members and then splits: the main program launches the helper process,
 * while the helper shows, places or drops the window and quits once the store says off. Moves go
 * through the store too: the main program writes a position and a placement with a new id, and the
 * helper's store watch applies it and reports a footprint. install has to run first, as it binds
 * the model and starts the watch.
 */
#include "app/desktop-music/DesktopMusicController.h"

#include "app/desktop-music/DesktopMusicPlayer.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "app/desktop-music/PlayerPlacement.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/InstallTree.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"
#include "platform/workspace/Workspace.h"
#include "shared/Json.h"
#include "shared/Observed.h"
#include "shared/design/ViewEnvironment.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace vesk {

using Key = DesktopMusicStore::Key;

namespace {

constexpr double minimumScale = 0.8;
constexpr double maximumScale = 1.2;
constexpr int quitPasses = 50;
constexpr double quitPassInterval = 0.1;
// A helper that dies is started again at most this often in this many seconds, unless it had run
// long enough to count as started: a crash at start-up loops, a kill or a later crash does not.
constexpr std::size_t maxRestarts = 3;
constexpr double restartWindow = 60.0;
constexpr double settledAfter = 10.0;

QString pointText(Point point)
{
    return QString::fromStdString(json::pointText(point));
}

Point rounded(Point point)
{
    return {std::round(point.x), std::round(point.y)};
}

constexpr double cornerInset = 24;

} // namespace

DesktopMusicController::DesktopMusicController(Platform platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)), m_store(m_platform.store)
{
    // The window's occlusion: seen means mapped, exposed and not minimised.
    if (auto* windows = m_platform.windows)
        connect(windows, &platform::windows::Windows::visibilityChanged, this, [this](QWidget* window) {
            if (window && window == m_panel.get())
                updateVisibility();
        });
}

void DesktopMusicController::quitApplication()
{
    QCoreApplication::quit();
}

std::optional<QString> DesktopMusicController::ownBuild()
{
    const QString build = platform::bundle::Bundle::main().build();
    return build.isEmpty() ? std::nullopt : std::optional(build);
}

QString DesktopMusicController::helperProgram()
{
    return platform::bundle::InstallTree::liveMusicHelper();
}

std::int32_t DesktopMusicController::ownPid()
{
    return static_cast<std::int32_t>(::getpid());
}

// QObject's own destructor drops connections only after the members are gone, so the link to the
// window traits is cut by hand while this object is whole. Otherwise the hiding window could call
// updateVisibility on half-destroyed state.
DesktopMusicController::~DesktopMusicController()
{
    // The window hides as it goes, after the rest of this controller.
    if (m_platform.windows)
        disconnect(m_platform.windows, nullptr, this, nullptr);
    m_monitoring.cancel();
    m_wait.cancel();
}

VeskModel* DesktopMusicController::model() const
{
    return m_model;
}

Size DesktopMusicController::size() const
{
    const Size base = vesk::size(m_layout);
    return {base.width * m_scale, base.height * m_scale};
}

VeskAppearance DesktopMusicController::panelAppearance() const
{
    return m_layout == DesktopMusicLayout::vertical ? m_appearance : VeskAppearance::dark;
}

void DesktopMusicController::install(VeskModel& model)
{
    if (m_model)
        return;
    m_model = &model;
    // A placement already in the store counts as done, so the first reload doesn't take it for a
    // new request. The helper still opens at the stored position, since show() reads that itself.
    const auto placement = m_store.read<PlayerPlacement>(Key::placement);
    m_lastPlacement = placement ? std::optional(placement->id) : std::nullopt;
    if (isPlayer())
        connect(&m_platform.screens, &platform::screens::Screens::screenParametersChanged, this,
            &DesktopMusicController::displaysChanged);
    else
        m_store.migrate(m_platform.defaults);
    QPointer<DesktopMusicController> self(this);
    // Watching starts before the first read; the other order would leave a gap in which a write by
    // the other program goes unnoticed.
    m_watch = m_store.watch([self] {
        if (!self)
            return;
        self->reloadPreferences();
        self->noticeFrame();
    });
    // The baseline for noticeFrame. Without it, a footprint or position stored earlier would look
    // like a move at the first unrelated change.
    m_seenFrame = {m_store.read<PlayerFootprint>(Key::footprint), m_store.read<QString>(Key::position)};
    reloadPreferences();
}

// Compares against the last pair seen, so a call right after our own write and a second one from
// the watch emit once.
void DesktopMusicController::noticeFrame()
{
    auto seen = std::pair{m_store.read<PlayerFootprint>(Key::footprint), m_store.read<QString>(Key::position)};
    if (seen == m_seenFrame)
        return;
    m_seenFrame = std::move(seen);
    emit frameChanged();
}

// Runs at install, on store changes and after a successful switch, so a run with unchanged values
// must start nothing new: a launch needs a change from off to on, show() keeps an existing window,
// and a placement is applied once per id.
void DesktopMusicController::reloadPreferences()
{
    double scale = m_store.read<double>(Key::scale).value_or(1.0);
    // Infinity and NaN fall back to 1.0 instead of a bound, while a finite 0.5 becomes 0.8.
    scale = std::isfinite(scale) ? std::clamp(scale, minimumScale, maximumScale) : 1.0;
    applyScale(scale);
    applyLayout(m_store.read<DesktopMusicLayout>(Key::layout).value_or(DesktopMusicLayout::vertical));
    assignObserved(this, m_appearance, m_store.read<VeskAppearance>(Key::appearance).value_or(VeskAppearance::system),
        &DesktopMusicController::appearanceChanged);
    assignObserved(this, m_finish, m_store.read<VeskFinish>(Key::finish).value_or(VeskFinish::graphite),
        &DesktopMusicController::finishChanged);
    if (m_model)
        m_model->services().reloadDesktopMusicAppearance();
    const bool wasEnabled = m_enabled;
    assignObserved(
        this, m_enabled, m_store.read<bool>(Key::enabled).value_or(false), &DesktopMusicController::enabledChanged);

    if (!isPlayer()) {
        if (m_enabled && !wasEnabled)
            launchPlayer();
        return;
    }
    if (m_panel)
        applyVeskAppearance(*m_panel, panelAppearance());
    if (!m_enabled) {
        dropPanel();
        m_platform.terminate();
        return;
    }
    if (!wasEnabled && m_model)
        m_model->startObservingAudioOutput();
    show();
    // The id is compared, not the origin, so asking twice for the same spot moves the window back
    // both times. A new window was already placed by show() from the stored position.
    const auto placement = m_store.read<PlayerPlacement>(Key::placement);
    if (placement && placement->id != m_lastPlacement) {
        m_lastPlacement = placement->id;
        restorePosition(placement->origin);
        if (m_panel)
            m_panel->raise();
    }
}

// The issue is cleared before the reload, so one raised while launching is not wiped. The reload
// applies the switch at once; a later call from the watch then finds no change from off to on.
bool DesktopMusicController::writeEnabled(bool on)
{
    if (!m_store.write(on, Key::enabled)) {
        setIssue(saveIssue);
        return false;
    }
    setIssue(std::nullopt);
    reloadPreferences();
    return true;
}

void DesktopMusicController::setEnabled(bool on)
{
    if (on != m_enabled)
        writeEnabled(on);
}

void DesktopMusicController::setScale(double value)
{
    // NaN gives 0.8 here, unlike in a reload; an infinity clamps to the bound on its side.
    const double clamped = std::isnan(value) ? minimumScale : std::clamp(value, minimumScale, maximumScale);
    if (clamped == m_scale)
        return;
    if (m_store.write(clamped, Key::scale))
        applyScale(clamped);
    else
        setIssue(saveIssue);
}

void DesktopMusicController::setLayout(DesktopMusicLayout layout)
{
    if (layout == m_layout)
        return;
    if (m_store.write(layout, Key::layout))
        applyLayout(layout);
    else
        setIssue(saveIssue);
}

void DesktopMusicController::setIssue(std::optional<QString> text)
{
    assignObserved(this, m_issue, std::move(text), &DesktopMusicController::issueChanged);
}

void DesktopMusicController::updateVisibility()
{
    const bool visible = m_enabled && m_panel && m_platform.windows && m_platform.windows->isSeen(*m_panel);
    if (!assignObserved(this, m_isVisible, visible, &DesktopMusicController::isVisibleChanged))
        return;
    // Past this point the old timer chain goes either way, and a window that became visible gets a
    // music read at once and a new chain.
    m_monitoring.cancel();
    m_monitoring = {};
    if (visible && m_model)
        refreshMusic();
}

// Each run arms one timer for the next, so cancelling m_monitoring ends the chain.
void DesktopMusicController::refreshMusic()
{
    if (!m_model)
        return;
    m_model->services().refreshConnectedMusic();
    QPointer<DesktopMusicController> self(this);
    m_monitoring = m_platform.clock.after(refreshInterval, [self] {
        if (self)
            self->refreshMusic();
    });
}

// ---- helper launch ----

void DesktopMusicController::launchPlayer()
{
    // The pending flag spans the whole sequence of quitting and opening, so a second call can't
    // start another helper meanwhile.
    if (m_launchPending || !m_platform.workspace)
        return;
    auto& workspace = *m_platform.workspace;
    auto helpers = workspace.runningHelpers(m_platform.helper);
    const auto recorded = m_platform.defaults.text(buildSetting);
    // A running helper is kept only if the recorded build matches this one. It is then just
    // followed, even if an earlier run of the main program started it.
    if (!helpers.empty() && recorded == m_platform.build) {
        watchHelpers(helpers);
        return;
    }
    m_launchPending = true;
    if (helpers.empty()) {
        openHelper();
        return;
    }
    for (const auto pid : helpers)
        workspace.askToQuit(pid);
    waitForQuit(std::move(helpers), 0);
}

// Polls without blocking: while a helper still runs, one later pass is scheduled and the method
// returns. Once all have ended, the remaining passes run through without waiting and control drops
// to the code below. Fifty passes 0.1 seconds apart give the helpers about five seconds before the
// launch is given up.
void DesktopMusicController::waitForQuit(std::vector<std::int64_t> helpers, int pass)
{
    auto& workspace = *m_platform.workspace;
    const auto running = [&] {
        return std::any_of(helpers.begin(), helpers.end(), [&](auto pid) { return !workspace.hasEnded(pid); });
    };
    for (; pass < quitPasses; ++pass) {
        if (running()) {
            QPointer<DesktopMusicController> self(this);
            m_wait = m_platform.clock.after(quitPassInterval, [self, helpers, pass] {
                if (self)
                    self->waitForQuit(helpers, pass + 1);
            });
            return;
        }
    }
    // Cleared before launchPlayer is called below, which would otherwise return at once. With the
    // old helpers gone, that call opens a new one.
    m_launchPending = false;
    if (running()) {
        // The new build is not recorded, so a later switch-on tries again.
        setIssue(openIssue);
        return;
    }
    if (m_enabled)
        launchPlayer();
}

void DesktopMusicController::openHelper()
{
    QPointer<DesktopMusicController> self(this);
    const auto build = m_platform.build;
    m_platform.workspace->openHelper(m_platform.helper, [self, build](std::optional<QString> error, std::int64_t pid) {
        if (!self)
            return;
        self->m_launchPending = false;
        if (!error) {
            // Recorded only once the new helper runs, so a failed start is tried again.
            if (build)
                self->m_platform.defaults.setText(buildSetting, *build);
            else
                self->m_platform.defaults.remove(buildSetting);
            // None ran before it (the launch found none or saw them end): it is the one to follow.
            self->watchHelpers({pid});
            return;
        }
        // Writing the setting off makes the next setEnabled(true) a real change that tries again,
        // as that method ignores an equal value. The issue is set last because writeEnabled clears
        // it on success.
        if (self->m_enabled)
            self->writeEnabled(false);
        self->setIssue(openIssue);
    });
}

void DesktopMusicController::watchHelpers(const std::vector<std::int64_t>& helpers)
{
    for (const auto pid : helpers) {
        if (m_helperEnds.contains(pid))
            continue;
        auto end = m_platform.workspace->watchEnd(pid);
        if (!end)
            continue; // gone already; the next launch finds none
        connect(end.get(), &platform::workspace::ProcessEnd::ended, this, &DesktopMusicController::helperEnded);
        // The time counts from when this program first saw the helper, not from the process's
        // start: one found at 100 and gone at 105 is unsettled, however long it ran before.
        m_helperEnds.emplace(pid, HelperWatch{std::move(end), m_platform.clock.continuous()});
    }
}

void DesktopMusicController::helperEnded(std::int64_t pid)
{
    const double now = m_platform.clock.continuous();
    bool settled = false;
    if (const auto found = m_helperEnds.find(pid); found != m_helperEnds.end()) {
        settled = now - found->second.since >= settledAfter;
        // The object is still emitting its signal, so it is taken from its owner and left to the
        // event loop. Erasing the entry with it inside would destroy the sender in the middle of
        // its own call.
        found->second.end.release()->deleteLater(); // it is telling us
        m_helperEnds.erase(found);
    }
    // A helper that quit because the store says the player is off, or one being replaced, is not
    // started again; nor is one while another still runs.
    if (m_launchPending || !m_store.read<bool>(Key::enabled).value_or(false)
        || !m_platform.workspace->runningHelpers(m_platform.helper).empty())
        return;
    if (settled)
        m_restarts.clear();
    // Restarts at 0, 3 and 6 use up the three, so an unsettled end at 9 sets the issue. At 60 the
    // first has aged out and one more is allowed.
    while (!m_restarts.empty() && now - m_restarts.front() >= restartWindow)
        m_restarts.pop_front();
    if (m_restarts.size() >= maxRestarts) {
        setIssue(openIssue);
        return;
    }
    m_restarts.push_back(now);
    launchPlayer();
}

// ---- the window, helper ----

Point DesktopMusicController::defaultOrigin(const Rect& visibleFrame, Size size)
{
    return {visibleFrame.midX() - size.width / 2, visibleFrame.minY() + 24};
}

Point DesktopMusicController::keptInside(Point origin, Size size, const Rect& v)
{
    // The inner max keeps the upper limit from falling below the lower edge. With edges 0 and
    // 1000, x 900 and width 300 give 700; with width 1200 the limit would be -200, so 0 is used.
    return {std::min(std::max(origin.x, v.minX()), std::max(v.minX(), v.maxX() - size.width)),
        std::min(std::max(origin.y, v.minY()), std::max(v.minY(), v.maxY() - size.height))};
}

Point DesktopMusicController::parsePoint(const QString& text)
{
    // Only numbers match, so brackets and separators are passed over: "{1e2, .5}" gives 100 and
    // 0.5.
    static const QRegularExpression number(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[2] = {0, 0};
    int found = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && found < 2;)
        values[found++] = it.next().captured().toDouble();
    return {values[0], values[1]};
}

// Converts Qt's geometry to the space of the stored positions, where minY is the bottom edge.
// m_panel must not be null here.
Rect DesktopMusicController::windowFrame() const
{
    return m_platform.screens.space().fromQt(QRectF(m_panel->geometry()));
}

std::optional<platform::screens::Screen> DesktopMusicController::windowScreen() const
{
    if (!m_panel)
        return std::nullopt;
    const Rect frame = windowFrame();
    std::optional<platform::screens::Screen> best;
    double bestArea = 0;
    for (const auto& screen : m_platform.screens.screens()) {
        const Rect& f = screen.frame;
        const double w = std::min(f.maxX(), frame.maxX()) - std::max(f.minX(), frame.minX());
        const double h = std::min(f.maxY(), frame.maxY()) - std::max(f.minY(), frame.minY());
        // The largest shared area wins, and on a tie the earlier screen stays. Edges that merely
        // touch give a width or height of 0 and don't count.
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = screen;
        }
    }
    return best;
}

void DesktopMusicController::show()
{
    if (m_panel || !m_model)
        return;
    m_panel = std::make_unique<DesktopMusicWindow>(
        m_layout, m_scale, m_platform.windows, new DesktopMusicPlayer(*m_model, *this));
    const Size s = size();
    m_panel->resize(qRound(s.width), qRound(s.height));
    applyVeskAppearance(*m_panel, panelAppearance());
    if (auto* windows = m_platform.windows) {
        windows->setLevel(*m_panel, platform::windows::Level::below);
        windows->setAllDesktops(*m_panel, true);
        windows->setSkipsTaskbar(*m_panel, true);
        windows->setSkipsPager(*m_panel, true);
        windows->setNonActivating(*m_panel, true);
        windows->watchVisibility(*m_panel);
    }
    restorePosition(m_store.read<QString>(Key::position));
    m_panel->show();
    m_panel->raise();
    m_model->services().refreshConnectedMusic();
    updateVisibility();
}

void DesktopMusicController::dropPanel()
{
    if (!m_panel)
        return;
    m_panel->hide();
    m_panel.reset();
    updateVisibility();
}

// A stored point is used only if the window's centre would fall on some screen: for a size of 200
// by 100, (1800, 100) is judged by (1900, 150). Otherwise the window takes the default spot on the
// first screen. The stored position itself is not rewritten.
void DesktopMusicController::restorePosition(const std::optional<QString>& position)
{
    const auto& screens = m_platform.screens.screens();
    if (!m_panel || screens.empty())
        return;
    const platform::screens::Screen* target = &screens.front();
    Point origin = defaultOrigin(target->visibleFrame, size());
    if (position) {
        const Point point = parsePoint(*position);
        const Point centre{point.x + size().width / 2, point.y + size().height / 2};
        const auto holding = std::find_if(
            screens.begin(), screens.end(), [&](const auto& screen) { return screen.frame.contains(centre); });
        if (holding != screens.end()) {
            target = &*holding;
            origin = point;
        }
    }
    place(*m_panel, origin, target->visibleFrame);
}

void DesktopMusicController::place(DesktopMusicWindow& window, Point origin, const Rect& visibleFrame)
{
    const Rect wanted{rounded(keptInside(origin, size(), visibleFrame)), size()};
    const auto& space = m_platform.screens.space();
    if (space.fromQt(QRectF(window.geometry())) != wanted)
        window.setGeometry(space.toQt(wanted).toRect());
    // Read back from the window, so it reports the frame the window has, not the one asked for.
    // After a failed write m_lastFootprint stays as it was and the next call tries again.
    const PlayerFootprint footprint{space.fromQt(QRectF(window.geometry())), m_platform.pid};
    if (m_lastFootprint == footprint)
        return;
    if (m_store.write(footprint, Key::footprint))
        m_lastFootprint = footprint;
}

// The top edge is maxY: a window from 200 to 500 that becomes 360 high gets y 140 and still ends
// at 500. size() must already give the new value, so callers assign the scale or layout first.
void DesktopMusicController::resizeKeepingTop(const Rect& before, const platform::screens::Screen& screen)
{
    m_panel->setContent(m_layout, m_scale);
    place(*m_panel, {before.minX(), before.maxY() - size().height}, screen.visibleFrame);
    m_store.write(pointText(windowFrame().origin), Key::position);
}

void DesktopMusicController::applyScale(double value)
{
    if (value == m_scale)
        return;
    const auto screen = windowScreen();
    // Taken before anything resizes the window, since resizeKeepingTop needs the old top edge.
    const std::optional<Rect> before = m_panel ? std::optional(windowFrame()) : std::nullopt;
    assignObserved(this, m_scale, value, &DesktopMusicController::scaleChanged);
    if (before && screen)
        resizeKeepingTop(*before, *screen);
}

void DesktopMusicController::applyLayout(DesktopMusicLayout layout)
{
    if (layout == m_layout)
        return;
    const auto screen = windowScreen();
    const std::optional<Rect> before = m_panel ? std::optional(windowFrame()) : std::nullopt;
    assignObserved(this, m_layout, layout, &DesktopMusicController::layoutChanged);
    if (!before)
        return;
    applyVeskAppearance(*m_panel, panelAppearance());
    const auto& screens = m_platform.screens.screens();
    if (screen)
        resizeKeepingTop(*before, *screen);
    else if (!screens.empty())
        resizeKeepingTop(*before, screens.front());
}

// Uses the stored position, not the current frame, so a window sent to the default spot when its
// screen went away returns once that screen is back.
void DesktopMusicController::displaysChanged()
{
    restorePosition(m_store.read<QString>(Key::position));
}

// ---- placement, main program ----

Rect DesktopMusicController::frameOnDesk(const platform::screens::Screen& screen) const
{
    // The footprint is returned whichever screen was asked about. If there is none yet, the stored
    // position is tried next.
    if (m_enabled)
        if (const auto footprint = m_store.read<PlayerFootprint>(Key::footprint))
            return footprint->frame;
    if (const auto position = m_store.read<QString>(Key::position)) {
        const Point point = parsePoint(*position);
        if (screen.visibleFrame.contains(point))
            return {point, size()};
    }
    return {defaultOrigin(screen.visibleFrame, size()), size()};
}

void DesktopMusicController::placeOnDesk(Point origin, const platform::screens::Screen& screen)
{
    const QString text = pointText(keptInside(origin, size(), screen.visibleFrame));
    // The position serves later starts and frameOnDesk; the placement, with its new id, is what
    // makes a running helper move.
    if (!m_store.write(text, Key::position)
        || !m_store.write(PlayerPlacement{QUuid::createUuid(), text}, Key::placement))
        setIssue(saveIssue);
    // The position is ours to tell of at once; the store's watch may hear of it later or never.
    noticeFrame();
}

void DesktopMusicController::restoreScenePosition(const std::optional<QString>& position)
{
    if (!position)
        m_store.clear(Key::position);
    else if (!m_store.write(*position, Key::position))
        return setIssue(saveIssue);
    if (!m_store.write(PlayerPlacement{QUuid::createUuid(), position}, Key::placement))
        setIssue(saveIssue);
    noticeFrame();
}

bool DesktopMusicController::detach(Point point)
{
    const auto& screens = m_platform.screens.screens();
    const auto holding =
        std::find_if(screens.begin(), screens.end(), [&](const auto& screen) { return screen.frame.contains(point); });
    if (holding == screens.end())
        return false;
    const QString text = pointText(PlayerPlacement::originFor(point, size(), holding->visibleFrame));
    // Stored before the player is switched on, so a helper that starts now opens at this spot,
    // while one already running follows the placement.
    if (!m_store.write(text, Key::position)
        || !m_store.write(PlayerPlacement{QUuid::createUuid(), text}, Key::placement))
        return false;
    if (m_enabled)
        launchPlayer();
    else
        writeEnabled(true);
    return m_enabled;
}

} // namespace vesk

namespace vesk {

// Centres the size on the point before clamping: (500, 400) with 300 by 200 gives (350, 300) if
// that fits.
Point PlayerPlacement::originFor(Point point, Size size, const Rect& visibleFrame)
{
    return rounded(
        DesktopMusicController::keptInside({point.x - size.width / 2, point.y - size.height / 2}, size, visibleFrame));
}

void DesktopMusicController::storeWindowOrigin()
{
    m_store.write(QString::fromStdString(json::pointText(windowFrame().origin)), DesktopMusicStore::Key::position);
}

void DesktopMusicController::savePosition()
{
    const auto screen = windowScreen();
    if (!m_panel || !screen)
        return;
    place(*m_panel, windowFrame().origin, screen->visibleFrame);
    storeWindowOrigin();
}

void DesktopMusicController::moveToCorner(DesktopMusicCorner corner)
{
    if (!m_panel)
        return;
    auto screen = windowScreen();
    if (!screen) {
        const auto& screens = m_platform.screens.screens();
        if (screens.empty())
            return;
        screen = screens.front();
    }
    const Rect& v = screen->visibleFrame;
    const Rect inset = v.insetBy(cornerInset, cornerInset);
    const Size s = size();
    const bool left = corner == DesktopMusicCorner::topLeft || corner == DesktopMusicCorner::bottomLeft;
    const bool top = corner == DesktopMusicCorner::topLeft || corner == DesktopMusicCorner::topRight;
    // In a visible frame of 1000 by 800 at (0, 0), a 300 by 200 window sent to the top right gets
    // x 976 - 300 = 676 and y 776 - 200 = 576.
    const Point origin{left ? inset.minX() : inset.maxX() - s.width, top ? inset.maxY() - s.height : inset.minY()};
    // Kept inside the visible frame, not the inset one, so a large player still reaches the edges.
    place(*m_panel, origin, v);
    storeWindowOrigin();
}

} // namespace vesk
