/*
 * Builds the parts that do the program's work and presents them to views as one observable object.
 * Calls from views are mostly forwarded to a part, and the part's change signals are passed on
 * under the model's own names. The selected module, the overview dials, the finish and the
 * appearance are held here. Changes to the module or the dials are also told to the monitoring
 * loop, whose readings in turn make the model publish. Construction order matters because later
 * parts receive references to earlier ones, and the destructor silences the connected parts before
 * taking them down.
 */
#include "app/shell/VeskModel.h"

#include "app/desk/DeskSessions.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/focus/FocusCycleController.h"
#include "app/panel/PanelServices.h"
#include "app/services/assistant/AssistantService.h"
#include "app/services/reminders/RemindersService.h"
#include "app/services/weather/WeatherService.h"
#include "app/storage/CacheCleanup.h"
#include "app/storage/StorageHistoryController.h"
#include "app/tools/timer/TimerAlert.h"
#include "app/tools/timer/TimerSoundSetting.h"
#include "platform/defaults/Defaults.h"
#include "shared/Observed.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QThread>

#include <algorithm>

namespace vesk {

namespace {

// A missing key gives the default layout. A stored list goes through the list constructor even
// when it is empty or none of its names is known; unknown names are skipped, so two good names and
// one unknown one pass on two modules.
OverviewLayout storedOverviewLayout(const platform::defaults::Defaults& defaults)
{
    const auto stored = defaults.textList(VeskModel::overviewDialsKey);
    if (!stored)
        return OverviewLayout();
    std::vector<Module> modules;
    for (const QString& text : *stored) {
        if (const auto module = fromRawText<Module>(text))
            modules.push_back(*module);
    }
    return OverviewLayout(modules);
}

// A missing key and a text that matches no value of the enum both give the fallback, so a stale
// setting cannot stop the start.
template <typename E>
E storedEnum(const platform::defaults::Defaults& defaults, const QString& key, E fallback)
{
    const auto text = defaults.text(key);
    if (!text)
        return fallback;
    return fromRawText<E>(*text).value_or(fallback);
}

} // namespace

VeskModel::VeskModel(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_defaults(platform.defaults),
      m_store(platform.store),
      m_isPlayer(platform.isPlayer)
{
    // The model belongs to the application's thread. The application object must exist first, as
    // it is dereferenced here and its clipboard is used below.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());

    // The spectrum needs both the taps and their control; with only one of them it stays empty and
    // PanelServices is built without it.
    std::optional<PanelServices::SpectrumPlatform> spectrum;
    if (platform.taps && platform.tapControl)
        spectrum.emplace(
            PanelServices::SpectrumPlatform{m_clock, platform.audio, *platform.taps, *platform.tapControl});
    // Music likewise needs both the players and a workspace. Its work runs on the music actor when
    // one is given, otherwise on the general executor.
    std::optional<PanelServices::MusicPlatform> music;
    if (platform.players && platform.workspace)
        music.emplace(PanelServices::MusicPlatform{*platform.players, *platform.workspace, m_defaults, m_store,
            platform.widgets, platform.musicActor ? *platform.musicActor : platform.executor, m_isPlayer});
    m_services = std::make_unique<PanelServices>(
        PanelServices::Agenda{m_clock, platform.executor, platform.calendar}, std::move(spectrum), std::move(music));
    m_cacheCleanup = std::make_unique<CacheCleanup>(m_defaults, platform.widgets, m_clock, platform.executor,
        platform.workspace, platform.trash.value_or(platform::files::HomeTrash()));
    m_storageHistory =
        std::make_unique<StorageHistoryController>(m_defaults, platform.volumes, m_clock, platform.executor);
    m_deskSessions = std::make_unique<DeskSessions>(DeskSessions::Platform{m_clock, m_defaults, platform.assertions});
    m_focusCycle = std::make_unique<FocusCycleController>(m_defaults, m_clock);
    m_timerSound = std::make_unique<TimerSoundSetting>(m_defaults);
    // Takes a reference to the sound setting, so that must be made first.
    m_timerAlert = std::make_unique<TimerAlert>(*m_timerSound, platform.sounds);
    // The end sound plays whether or not a notice can be shown.
    connect(m_focusCycle.get(), &FocusCycleController::segmentEnded, this, [this] { m_timerAlert->ring(); });
    // The model makes its own network manager only when none was handed in. This has to come
    // before the weather service, which dereferences one or the other.
    if (!platform.http)
        m_ownHttp = std::make_unique<QNetworkAccessManager>();
    m_weather = std::make_unique<WeatherService>(
        m_clock, platform.executor, m_defaults, platform.widgets, platform.http ? *platform.http : *m_ownHttp);
    m_reminders =
        std::make_unique<RemindersService>(m_clock, platform.executor, platform.reminders, platform.workspace);
    m_assistant = std::make_unique<AssistantService>(platform.workspace, *QGuiApplication::clipboard());

    // The stored choices are assigned directly rather than through the setters, so starting up
    // neither emits changes nor writes the same values back.
    m_overviewLayout = storedOverviewLayout(m_defaults);
    m_appearance = storedEnum(m_defaults, appearanceKey, VeskAppearance::system);
    m_finish = storedEnum(m_defaults, finishKey, VeskFinish::graphite);

    m_sound = std::make_unique<SoundOutput>(m_clock, platform.executor, m_defaults, platform.audio);
    m_storage = std::make_unique<StorageModel>(platform.executor);
    // The publisher calls back into the model for a snapshot, so it must not outlive the model;
    // the destructor resets it explicitly.
    m_publisher = std::make_unique<SnapshotPublisher>(
        m_clock, platform.widgets, platform.groupID, [this](Date now) { return snapshot(now); });
    // Made after the sound, storage, panel, weather and reminders parts, all of which it receives
    // by reference.
    m_loop = std::make_unique<MonitoringLoop>(
        MonitoringLoop::Sources{m_clock, platform.executor, platform.power, platform.performance, platform.network,
            platform.volumes, *m_sound, *m_storage, *m_services, *m_weather, *m_reminders});
    // The connections further down report only later changes, so the loop is given the starting
    // module and the restored dials here.
    m_loop->setShown(m_module, m_overviewLayout.modules());

    connect(m_sound.get(), &SoundOutput::audioChanged, this, &VeskModel::audioChanged);
    connect(m_sound.get(), &SoundOutput::audioNoticeChanged, this, &VeskModel::audioNoticeChanged);
    connect(m_sound.get(), &SoundOutput::volumePreviewChanged, this, &VeskModel::volumePreviewChanged);
    connect(m_sound.get(), &SoundOutput::presetsChanged, this, &VeskModel::presetsChanged);
    // Stale sound widgets schedule a reload, and a new volume request cancels it, so reloads do
    // not pile up while the volume is still being moved.
    connect(m_sound.get(), &SoundOutput::widgetsStale, m_publisher.get(), &SnapshotPublisher::scheduleSoundReload);
    connect(m_sound.get(), &SoundOutput::volumeRequested, m_publisher.get(), &SnapshotPublisher::cancelSoundReload);

    connect(m_storage.get(), &StorageModel::volumesChanged, this, &VeskModel::volumesChanged);
    connect(m_storage.get(), &StorageModel::pickedVolumeChanged, this, &VeskModel::pickedVolumeChanged);
    connect(m_storage.get(), &StorageModel::folderChanged, this, &VeskModel::folderChanged);
    connect(m_storage.get(), &StorageModel::scanningChanged, this, &VeskModel::scanningChanged);
    connect(m_storage.get(), &StorageModel::storageNoticeChanged, this, &VeskModel::storageNoticeChanged);
    connect(m_storage.get(), &StorageModel::folderChooserRequested, this, &VeskModel::folderChooserRequested);

    connect(m_publisher.get(), &SnapshotPublisher::widgetSavedChanged, this, &VeskModel::widgetSavedChanged);
    connect(m_publisher.get(), &SnapshotPublisher::widgetIssueChanged, this, &VeskModel::widgetIssueChanged);

    connect(m_loop.get(), &MonitoringLoop::batteryChanged, this, &VeskModel::batteryChanged);
    connect(m_loop.get(), &MonitoringLoop::routeChanged, this, &VeskModel::routeChanged);
    connect(m_loop.get(), &MonitoringLoop::wifiChanged, this, &VeskModel::wifiChanged);
    connect(m_loop.get(), &MonitoringLoop::trafficChanged, this, &VeskModel::trafficChanged);
    connect(m_loop.get(), &MonitoringLoop::activityTracesChanged, this, &VeskModel::activityTracesChanged);
    connect(m_loop.get(), &MonitoringLoop::performanceChanged, this, &VeskModel::performanceChanged);
    connect(m_loop.get(), &MonitoringLoop::lastUpdateChanged, this, &VeskModel::lastUpdateChanged);
    // Each round of readings leads to a publish, which is how new values leave the model without a
    // view asking.
    connect(m_loop.get(), &MonitoringLoop::readingsUpdated, this, [this] { publish(false, false); });

    // The loop samples what the dashboard shows; it learns of a change before anyone else.
    connect(this, &VeskModel::moduleChanged, this, [this] { m_loop->setShown(m_module, m_overviewLayout.modules()); });
    connect(this, &VeskModel::overviewLayoutChanged, this,
        [this] { m_loop->setShown(m_module, m_overviewLayout.modules()); });

    QPointer<VeskModel> self(this);
    connect(
        m_focusCycle.get(), &FocusCycleController::changed, this, [this](const std::optional<FocusSession>& session) {
            // Power is brought in line with the session before observers hear of it.
            m_deskSessions->applyPower(session);
            emit sessionChanged(session);
        });

    if (!m_isPlayer) {
        // A session that already exists at this point was not announced through the connection
        // above, so it is applied once by hand. A player instance skips this and the widget
        // reloads.
        m_deskSessions->applyPower(m_focusCycle->session());
        connect(m_services.get(), &PanelServices::widgetsStale, m_publisher.get(), &SnapshotPublisher::scheduleReload);
    }
}

VeskModel::~VeskModel()
{
    // These two sources outlive the parts reset below, since they are destroyed only with the
    // members. They are cut off first so that neither can start new work during the teardown.
    disconnect(m_focusCycle.get(), nullptr, this, nullptr);
    disconnect(m_services.get(), nullptr, m_publisher.get(), nullptr);
    // Needs m_storage, so it must come before the resets.
    cancelScan();
    // The parts end first and quietly: nothing is passed on from a model being taken apart.
    for (QObject* part :
        std::initializer_list<QObject*>{m_loop.get(), m_publisher.get(), m_storage.get(), m_sound.get()})
        disconnect(part, nullptr, this, nullptr);
    // The loop goes first because it was given references to the sound and storage parts; the
    // publisher follows before those two, whose signals it receives.
    m_loop.reset();
    m_publisher.reset();
    m_storage.reset();
    m_sound.reset();
}

// ---- observed fields set directly by views ----

void VeskModel::setDashboardSheet(std::optional<DashboardSheet> sheet)
{
    assignObserved(this, m_dashboardSheet, sheet, &VeskModel::dashboardSheetChanged);
}

void VeskModel::setDeskPage(DeskPage page)
{
    assignObserved(this, m_deskPage, page, &VeskModel::deskPageChanged);
}

void VeskModel::setModule(Module module)
{
    assignObserved(this, m_module, module, &VeskModel::moduleChanged);
}

std::optional<FocusSession> VeskModel::focusSession() const
{
    return m_focusCycle->session();
}

// ---- selection ----

void VeskModel::select(Module module)
{
    setModule(module);
    // Only the overview lives on the desk page; every other module opens the library page.
    setDeskPage(module == Module::overview ? DeskPage::desk : DeskPage::library);
    // setModule has already told the loop about the new module through moduleChanged, so the
    // answer is for the new selection. Traffic is cleared once nothing shown needs it.
    if (!m_loop->showsTraffic())
        m_loop->clearTraffic();
}

// ---- overview dials ----

void VeskModel::selectOverviewDial(Module module, int slot)
{
    // Edited as a copy, so that saveOverviewLayout can compare it with the current layout and skip
    // the save when the choice changed nothing.
    OverviewLayout layout = m_overviewLayout;
    layout.select(module, slot);
    saveOverviewLayout(layout);
}

void VeskModel::restoreDeskDials(const std::vector<Module>& modules)
{
    saveOverviewLayout(OverviewLayout(modules));
}

void VeskModel::restoreOverviewDials()
{
    saveOverviewLayout(OverviewLayout());
}

void VeskModel::saveOverviewLayout(const OverviewLayout& layout)
{
    // An unchanged layout is neither announced nor written. A changed one reaches observers, the
    // loop among them, before it is stored.
    if (!assignObserved(this, m_overviewLayout, layout, &VeskModel::overviewLayoutChanged))
        return;
    QStringList names;
    for (Module module : m_overviewLayout.modules())
        names << rawText(module);
    // Saved as raw names in layout order, the form storedOverviewLayout reads at the next start.
    m_defaults.setTextList(overviewDialsKey, names);
}

// ---- finish and appearance ----

void VeskModel::setFinish(VeskFinish finish)
{
    if (!assignObserved(this, m_finish, finish, &VeskModel::finishChanged))
        return;
    // Kept in the defaults, where the constructor reads it at the next start.
    m_defaults.setText(finishKey, rawText(finish));
    m_store.write(finish, DesktopMusicStore::Key::finish); // the helper catches up at its next write
    publish(true, false);
}

void VeskModel::setAppearance(VeskAppearance appearance)
{
    if (!assignObserved(this, m_appearance, appearance, &VeskModel::appearanceChanged))
        return;
    m_store.write(appearance, DesktopMusicStore::Key::appearance);
    publish(true, false);
}

// ---- focus shortcuts ----

void VeskModel::startFocus(int minutes)
{
    // Only these three lengths are accepted; anything else is ignored without notice. For 25
    // minutes the end lies 25 * 60 = 1500 seconds from now.
    if (minutes != 15 && minutes != 25 && minutes != 50)
        return;
    m_focusCycle->startSingle(m_clock.now().adding(minutes * 60.0));
}

void VeskModel::startFocus(Date until)
{
    // Passed on as given: the length check of the other overload does not apply to an explicit
    // end.
    m_focusCycle->startSingle(until);
}

bool VeskModel::startDeskFocus(const QString& name, const DeskSessionRecipe& recipe)
{
    // A recipe with a length that is not allowed starts nothing and leaves a running session
    // alone. Otherwise the result is whatever the focus cycle answers, so false can also come from
    // there.
    if (!DeskSessionRecipe::allowed(recipe.minutes))
        return false;
    return m_focusCycle->startSingle(m_clock.now().adding(recipe.minutes * 60.0), name, recipe.keepAwake);
}

void VeskModel::endFocus()
{
    m_focusCycle->stop();
}

// ---- sound output ----

void VeskModel::startObservingAudioOutput()
{
    // The constructor only connects the sound part's signals; observing begins with this call,
    // which the program makes while wiring its interface.
    m_sound->startObserving();
}

void VeskModel::setVolume(double fraction)
{
    // Nothing is returned here or by the other sound commands; callers learn the outcome from the
    // audio signals passed on by the constructor's connections.
    m_sound->setVolume(fraction);
}

void VeskModel::toggleMute()
{
    m_sound->toggleMute();
}

void VeskModel::selectOutput(quint32 device)
{
    m_sound->selectOutput(device);
}

void VeskModel::savePreset()
{
    m_sound->savePreset();
}

void VeskModel::recallPreset()
{
    m_sound->recallPreset();
}

bool VeskModel::hasPreset() const
{
    return m_sound->hasPreset();
}

std::optional<double> VeskModel::displayVolume() const
{
    return m_sound->displayVolume();
}

// ---- storage ----

std::optional<Volume> VeskModel::volume() const
{
    return m_storage->volume();
}

void VeskModel::selectVolume(const QUrl& url)
{
    // As with sound, the effect shows through the forwarded volume, folder and scanning signals
    // rather than a return value.
    m_storage->selectVolume(url);
}

void VeskModel::chooseFolder()
{
    m_storage->chooseFolder();
}

void VeskModel::cancelScan()
{
    // The destructor calls this whether or not a scan is running.
    m_storage->cancelScan();
}

void VeskModel::scan(const QUrl& folder)
{
    m_storage->scan(folder);
}

// ---- monitoring ----

void VeskModel::setDashboardActive(bool active)
{
    // Follows the dashboard window: true when it is shown with focus, false when it loses focus or
    // closes.
    m_loop->setDashboardActive(active);
}

void VeskModel::setQuickPanelVisible(bool visible, const std::vector<Module>& modules)
{
    // The panel names its own modules, separately from the dashboard's selection given through
    // setShown.
    m_loop->setQuickPanelVisible(visible, modules);
}

void VeskModel::setDesktopBarModules(const std::set<DesktopBarModule>& modules)
{
    m_loop->setDesktopBarModules(modules);
}

void VeskModel::refresh(std::function<void()> done)
{
    // The callback is optional; the dashboard's first presentation passes none.
    m_loop->refresh(std::move(done));
}

} // namespace vesk
