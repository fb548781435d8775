#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/desk/DashboardSheet.h"
#include "app/desk/DeskSessionRecipe.h"
#include "app/mydesk/DeskPage.h"
#include "app/shell/MonitoringLoop.h"
#include "app/shell/SnapshotPublisher.h"
#include "app/shell/SoundOutput.h"
#include "app/shell/StorageModel.h"
#include "app/intents/WidgetMusicAction.h"
#include "platform/files/HomeTrash.h"
#include "shared/ActivityTrace.h"
#include "shared/Battery.h"
#include "shared/Date.h"
#include "shared/FocusSession.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/OverviewLayout.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskError.h"
#include "shared/VeskFinish.h"
#include "shared/VeskSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QNetworkAccessManager;

namespace platform::audio {
class ProcessTaps;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::network {
class Network;
}
namespace platform::performance {
class Performance;
}
namespace platform::calendar {
class EventStore;
class ReminderStore;
} // namespace platform::calendar
namespace platform::power {
class PowerAssertions;
class Power;
} // namespace platform::power
namespace platform::volumes {
class Volumes;
}
namespace platform::sounds {
class Sounds;
}
namespace platform::widgets {
class WidgetCenter;
}
namespace platform::players {
class Players;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class AssistantService;
class AudioHardware;
class CacheCleanup;
class DeskSessions;
class DesktopMusicStore;
class FocusCycleController;
class PanelServices;
class RemindersService;
class StorageHistoryController;
class TimerAlert;
class TimerSoundSetting;
class WeatherService;

// The central model of the main program and of the Live Music helper. It keeps the dashboard's
// selection, the overview dials, the finish and appearance and every module's reading, and is the
// one face of its parts: the sound output, the monitoring loop, the snapshot publisher and the
// storage, whose state and signals it passes on under its own names. It owns the stateful services
// of other subsystems. Main thread only; each program's composition root makes the one instance.
class VeskModel final : public QObject {
    Q_OBJECT

public:
    static inline const QString overviewDialsKey = QStringLiteral("vesk-overview-dials");
    static inline const QString appearanceKey = QStringLiteral("vesk-appearance");
    static inline const QString finishKey = QStringLiteral("vesk-instrument-finish");
    static inline const QString presetsKey = SoundOutput::presetsKey;

    static constexpr double tickPause = MonitoringLoop::tickPause;
    static constexpr double soundReadInterval = MonitoringLoop::soundReadInterval;
    static constexpr double slowReadInterval = MonitoringLoop::slowReadInterval;
    static constexpr double volumeWritePause = SoundOutput::volumeWritePause;
    static constexpr double servicesPublishDelay = SnapshotPublisher::servicesPublishDelay;
    static constexpr double soundPublishDelay = SnapshotPublisher::soundPublishDelay;
    static constexpr double snapshotRenewal = SnapshotPublisher::snapshotRenewal;
    static constexpr double reloadInterval = SnapshotPublisher::reloadInterval;
    static constexpr std::size_t trafficLimit = MonitoringLoop::trafficLimit;
    static constexpr double barFastPause = MonitoringLoop::barFastPause;
    static constexpr double barSlowPause = MonitoringLoop::barSlowPause;
    static constexpr double barBatteryInterval = MonitoringLoop::barBatteryInterval;

    // What the model measures and talks to, passed by its composition root.
    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::defaults::Defaults& defaults;
        AudioHardware& audio;
        platform::power::Power& power;
        platform::performance::Performance& performance;
        platform::network::Network& network;
        platform::volumes::Volumes& volumes;
        platform::widgets::WidgetCenter& widgets;
        DesktopMusicStore& store;
        std::optional<QString> groupID;                     // the App Group of the exchange files
        bool isPlayer = false;                              // the Live Music helper runs this model
        platform::calendar::EventStore* calendar = nullptr; // none: the agenda stays unavailable
        // The process taps of the live spectrum and the one serial worker that makes them; without
        // them the spectrum finds no process to tap and shows itself unavailable.
        platform::audio::ProcessTaps* taps = nullptr;
        platform::executor::Executor* tapControl = nullptr;
        // The music players and the applications that are them; without both music stays off.
        platform::players::Players* players = nullptr;
        platform::workspace::Workspace* workspace = nullptr; // none: no page or application opens
        platform::executor::Executor* musicActor = nullptr;  // one serial worker; none: `executor`
        // The weather's requests; none: the model makes one of its own.
        QNetworkAccessManager* http = nullptr;
        platform::sounds::Sounds* sounds = nullptr;             // none: the end of a timer rings silently
        platform::calendar::ReminderStore* reminders = nullptr; // none: the reminders stay unavailable
        // The Trash that Empty Trash clears; none: the user's, on every mounted volume.
        std::optional<platform::files::HomeTrash> trash = std::nullopt;
        // Holds against idle suspend for keep-awake desk sessions; none: every one is refused.
        platform::power::PowerAssertions* assertions = nullptr;
    };

    explicit VeskModel(Platform platform, QObject* parent = nullptr);
    ~VeskModel() override;

    // ---- owned services ----
    PanelServices& services() const { return *m_services; }
    CacheCleanup& cacheCleanup() const { return *m_cacheCleanup; }
    StorageHistoryController& storageHistory() const { return *m_storageHistory; }
    DeskSessions& deskSessions() const { return *m_deskSessions; }
    FocusCycleController& focusCycle() const { return *m_focusCycle; }
    TimerSoundSetting& timerSound() const { return *m_timerSound; }
    TimerAlert& timerAlert() const { return *m_timerAlert; }
    WeatherService& weather() const { return *m_weather; }
    RemindersService& reminders() const { return *m_reminders; }
    AssistantService& assistant() const { return *m_assistant; }

    // ---- parts ----
    SoundOutput& soundOutput() const { return *m_sound; }
    MonitoringLoop& monitoringLoop() const { return *m_loop; }
    SnapshotPublisher& publisher() const { return *m_publisher; }
    StorageModel& storage() const { return *m_storage; }

    // ---- observed state ----
    std::optional<DashboardSheet> dashboardSheet() const { return m_dashboardSheet; }
    void setDashboardSheet(std::optional<DashboardSheet> sheet);
    DeskPage deskPage() const { return m_deskPage; }
    void setDeskPage(DeskPage page);
    Module module() const { return m_module; }
    void setModule(Module module);
    const OverviewLayout& overviewLayout() const { return m_overviewLayout; }
    const AudioState& audio() const { return m_sound->audio(); }
    const std::optional<Battery>& battery() const { return m_loop->battery(); }
    const std::optional<Route>& route() const { return m_loop->route(); }
    const std::optional<WiFiReading>& wifi() const { return m_loop->wifi(); }
    const std::vector<TrafficRate>& traffic() const { return m_loop->traffic(); }
    const std::vector<Volume>& volumes() const { return m_storage->volumes(); }
    const std::map<Module, ActivityTrace>& activityTraces() const { return m_loop->activityTraces(); }
    const std::map<Module, InstrumentReading>& performance() const { return m_loop->performance(); }
    const std::optional<FolderSummary>& folder() const { return m_storage->folder(); }
    bool scanning() const { return m_storage->scanning(); }
    const std::optional<QUrl>& pickedVolume() const { return m_storage->pickedVolume(); }
    std::optional<Date> lastUpdate() const { return m_loop->lastUpdate(); }
    std::optional<Date> widgetSaved() const { return m_publisher->widgetSaved(); }
    const std::optional<QString>& widgetIssue() const { return m_publisher->widgetIssue(); }
    const std::optional<QString>& audioNotice() const { return m_sound->audioNotice(); }
    const std::optional<QString>& storageNotice() const { return m_storage->storageNotice(); }
    const std::optional<VolumeRequest>& volumePreview() const { return m_sound->volumePreview(); }
    VeskAppearance appearance() const { return m_appearance; }
    const std::map<QString, AudioPreset>& presets() const { return m_sound->presets(); }
    VeskFinish finish() const { return m_finish; }

    std::optional<FocusSession> focusSession() const;

    // ---- selection, dials, finish, appearance, focus ----
    void select(Module module);
    void selectOverviewDial(Module module, int slot);
    void restoreDeskDials(const std::vector<Module>& modules);
    void restoreOverviewDials();
    void setFinish(VeskFinish finish);
    void setAppearance(VeskAppearance appearance);
    void startFocus(int minutes);
    void startFocus(Date until);
    bool startDeskFocus(const QString& name, const DeskSessionRecipe& recipe);
    void endFocus();

    // ---- sound output ----
    void startObservingAudioOutput();
    void setVolume(double fraction);
    void toggleMute();
    void selectOutput(quint32 device);
    void savePreset();
    void recallPreset();
    bool hasPreset() const;
    std::optional<double> displayVolume() const;

    // ---- storage ----
    std::optional<Volume> volume() const;
    void selectVolume(const QUrl& url);
    void chooseFolder();
    void cancelScan();
    // Scans a folder the chooser gave; the result lands in `folder` or `storageNotice`.
    void scan(const QUrl& folder);

    // ---- monitoring ----
    void setDashboardActive(bool active);
    void setQuickPanelVisible(bool visible, const std::vector<Module>& modules);
    void setDesktopBarModules(const std::set<DesktopBarModule>& modules);
    // The modules the Desktop Bar last said it shows.
    const std::set<DesktopBarModule>& desktopBarModules() const { return m_loop->desktopBarModules(); }
    // One full refresh; `done` runs on the main thread once it finished.
    void refresh(std::function<void()> done = {});
    bool monitoring() const { return m_loop->monitoring(); }
    bool barMetering() const { return m_loop->barMetering(); }

    // ---- readings and widgets ----
    InstrumentReading reading(Module module, bool includePreview = true) const;
    void publish(bool forceReload, bool forceWrite);
    // A widget's music button; `done` gets the player's error for the intent, or nothing.
    void controlMusicFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done);

signals:
    void dashboardSheetChanged();
    void deskPageChanged();
    void moduleChanged();
    void overviewLayoutChanged();
    // The sound state went from `previous` to `current`, which `audio()` now gives.
    void audioChanged(const AudioState& previous, const AudioState& current);
    // The focus session at every change of the focus cycle.
    void sessionChanged(const std::optional<FocusSession>& session);
    void batteryChanged();
    void routeChanged();
    void wifiChanged();
    void trafficChanged();
    void volumesChanged();
    void activityTracesChanged();
    void performanceChanged();
    void folderChanged();
    void scanningChanged();
    void pickedVolumeChanged();
    void lastUpdateChanged();
    void widgetSavedChanged();
    void widgetIssueChanged();
    void audioNoticeChanged();
    void storageNoticeChanged();
    void volumePreviewChanged();
    void appearanceChanged();
    void presetsChanged();
    // Also the process's "TallowmereFinishChanged" notice, which the notch panel follows.
    void finishChanged();
    // `chooseFolder` was called: the view that shows the chooser opens it.
    void folderChooserRequested();

private:
    void saveOverviewLayout(const OverviewLayout& layout);
    std::optional<VeskSnapshot> snapshot(Date now) const;
    void refreshWidgetAfterMusicAction(std::function<void()> done);

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    DesktopMusicStore& m_store;
    bool m_isPlayer = false;

    std::unique_ptr<QNetworkAccessManager> m_ownHttp;
    std::unique_ptr<PanelServices> m_services;
    std::unique_ptr<CacheCleanup> m_cacheCleanup;
    std::unique_ptr<StorageHistoryController> m_storageHistory;
    std::unique_ptr<DeskSessions> m_deskSessions;
    std::unique_ptr<FocusCycleController> m_focusCycle;
    std::unique_ptr<TimerSoundSetting> m_timerSound;
    std::unique_ptr<TimerAlert> m_timerAlert;
    std::unique_ptr<WeatherService> m_weather;
    std::unique_ptr<RemindersService> m_reminders;
    std::unique_ptr<AssistantService> m_assistant;

    // The loop reads the sound and storage parts, so it is made after and ends before them.
    std::unique_ptr<SoundOutput> m_sound;
    std::unique_ptr<StorageModel> m_storage;
    std::unique_ptr<SnapshotPublisher> m_publisher;
    std::unique_ptr<MonitoringLoop> m_loop;

    std::optional<DashboardSheet> m_dashboardSheet;
    DeskPage m_deskPage = DeskPage::desk;
    Module m_module = Module::overview;
    OverviewLayout m_overviewLayout;
    VeskAppearance m_appearance = VeskAppearance::system;
    VeskFinish m_finish = VeskFinish::graphite;
};

} // namespace vesk
