#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/desk/DashboardSheet.h"
#include "app/desk/DeskSessionRecipe.h"
#include "app/mydesk/DeskPage.h"
#include "app/shell/AudioPreset.h"
#include "app/shell/VolumeRequest.h"
#include "app/shell/readings/AudioState.h"
#include "app/shell/readings/CPUTicks.h"
#include "app/shell/readings/Route.h"
#include "app/shell/readings/WidgetMusicAction.h"
#include "app/storage/FolderSummary.h"
#include "app/storage/Volume.h"
#include "app/storage/WiFiReading.h"
#include "platform/audio/AudioObjects.h"
#include "platform/clock/Clock.h"
#include "shared/ActivityTrace.h"
#include "shared/Battery.h"
#include "shared/Date.h"
#include "shared/FocusSession.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/OverviewLayout.h"
#include "shared/TrafficCounter.h"
#include "shared/TrafficRate.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskError.h"
#include "shared/VeskFinish.h"
#include "shared/VeskSnapshot.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::network {
class Network;
class PathMonitor;
}
namespace platform::performance {
class Performance;
}
namespace platform::power {
class Power;
}
namespace platform::volumes {
class Volumes;
}
namespace platform::widgets {
class WidgetCenter;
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
class WeatherService;

// The central model of the main program and of the Live Music helper: the readings the monitoring
// loop takes, the sound output with its presets, the dashboard's selection, the overview dials, the
// finish and appearance, and the widget snapshot it publishes. It owns the stateful services of
// other subsystems. Main thread only; each program's composition root makes the one instance.
class VeskModel final : public QObject {
    Q_OBJECT

public:
    static inline const QString overviewDialsKey = QStringLiteral("vesk-overview-dials");
    static inline const QString appearanceKey = QStringLiteral("vesk-appearance");
    static inline const QString finishKey = QStringLiteral("vesk-instrument-finish");
    static inline const QString presetsKey = QStringLiteral("output-presets");

    static constexpr double tickPause = 1;
    static constexpr double soundReadInterval = 5;
    static constexpr double slowReadInterval = 10;
    static constexpr double volumeWritePause = 0.032;
    static constexpr double servicesPublishDelay = 0.35;
    static constexpr double soundPublishDelay = 0.22;
    static constexpr double snapshotRenewal = 60;
    static constexpr double reloadInterval = 60;
    static constexpr std::size_t trafficLimit = 45;
    static constexpr double barFastPause = 4;
    static constexpr double barSlowPause = 30;
    static constexpr double barBatteryInterval = 30;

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
        std::optional<QString> groupID; // the App Group of the exchange files
        bool isPlayer = false;          // the Live Music helper runs this model
    };

    explicit VeskModel(Platform platform, QObject* parent = nullptr);
    ~VeskModel() override;

    // ---- owned services ----
    PanelServices& services() const { return *m_services; }
    CacheCleanup& cacheCleanup() const { return *m_cacheCleanup; }
    StorageHistoryController& storageHistory() const { return *m_storageHistory; }
    DeskSessions& deskSessions() const { return *m_deskSessions; }
    FocusCycleController& focusCycle() const { return *m_focusCycle; }
    WeatherService& weather() const { return *m_weather; }
    RemindersService& reminders() const { return *m_reminders; }
    AssistantService& assistant() const { return *m_assistant; }

    // Set once by the notch panel: the old and the new sound state at every change.
    std::function<void(const AudioState&, const AudioState&)> onAudioChange;
    // Set once by the notch panel: the focus session at every change of the focus cycle.
    std::function<void(const std::optional<FocusSession>&)> onFocusChange;

    // ---- observed state ----
    std::optional<DashboardSheet> dashboardSheet() const { return m_dashboardSheet; }
    void setDashboardSheet(std::optional<DashboardSheet> sheet);
    DeskPage deskPage() const { return m_deskPage; }
    void setDeskPage(DeskPage page);
    Module module() const { return m_module; }
    void setModule(Module module);
    const OverviewLayout& overviewLayout() const { return m_overviewLayout; }
    const AudioState& audio() const { return m_audio; }
    const std::optional<Battery>& battery() const { return m_battery; }
    const std::optional<Route>& route() const { return m_route; }
    const std::optional<WiFiReading>& wifi() const { return m_wifi; }
    const std::vector<TrafficRate>& traffic() const { return m_traffic; }
    const std::vector<Volume>& volumes() const { return m_volumes; }
    const std::map<Module, ActivityTrace>& activityTraces() const { return m_activityTraces; }
    const std::map<Module, InstrumentReading>& performance() const { return m_performance; }
    const std::optional<FolderSummary>& folder() const { return m_folder; }
    bool scanning() const { return m_scanning; }
    const std::optional<QUrl>& pickedVolume() const { return m_pickedVolume; }
    std::optional<Date> lastUpdate() const { return m_lastUpdate; }
    std::optional<Date> widgetSaved() const { return m_widgetSaved; }
    const std::optional<QString>& widgetIssue() const { return m_widgetIssue; }
    const std::optional<QString>& audioNotice() const { return m_audioNotice; }
    const std::optional<QString>& storageNotice() const { return m_storageNotice; }
    const std::optional<VolumeRequest>& volumePreview() const { return m_volumePreview; }
    VeskAppearance appearance() const { return m_appearance; }
    const std::map<QString, AudioPreset>& presets() const { return m_presets; }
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
    QFileDialog* folderPanel() const { return m_folderPanel; }

    // ---- monitoring ----
    void setDashboardActive(bool active);
    void setQuickPanelVisible(bool visible, const std::vector<Module>& modules);
    void setDesktopBarModules(const std::set<DesktopBarModule>& modules);
    // One full refresh; `done` runs on the main thread once it finished.
    void refresh(std::function<void()> done = {});
    bool monitoring() const { return m_monitoring != nullptr; }
    bool barMetering() const { return m_barMetering != nullptr; }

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
    void audioChanged();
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

private:
    struct Loop;
    struct BarMetering;
    struct PreviousCounter {
        QString name;
        TrafficCounter counter;
        double time = 0; // continuous clock
    };

    // state
    void saveOverviewLayout(const OverviewLayout& layout);
    void setAudioNotice(std::optional<QString> notice);
    void setVolumePreview(std::optional<VolumeRequest> preview);
    void setScanning(bool scanning);

    // sound
    void readAudio(bool reloadDevices);
    void writePendingVolume();
    void finishVolumeWriter();
    void audioListenerFired();
    void followOutput(const std::optional<quint32>& current);

    // monitoring
    void updateMonitoring();
    void run(const std::shared_ptr<Loop>& loop);
    void scheduleTick(const std::shared_ptr<Loop>& loop);
    void tick(const std::shared_ptr<Loop>& loop);
    void leave(const std::shared_ptr<Loop>& loop);
    void refresh(std::stop_token stop, std::function<void()> done);
    void updateRoute(const Route& route);
    void sampleTraffic();
    void samplePerformance();
    bool showsPerformance(Module module) const;
    void clearTraffic();
    void meterBar(const std::shared_ptr<BarMetering>& metering);

    // widgets
    VeskSnapshot snapshot(Date now) const;
    void scheduleWidgetReload();
    void scheduleAudioWidgetReload();
    void refreshWidgetAfterMusicAction(std::function<void()> done);

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::defaults::Defaults& m_defaults;
    AudioHardware& m_audioHardware;
    platform::power::Power& m_power;
    platform::performance::Performance& m_performanceSource;
    platform::network::Network& m_network;
    platform::volumes::Volumes& m_volumeSource;
    platform::widgets::WidgetCenter& m_widgets;
    DesktopMusicStore& m_store;
    std::optional<QString> m_groupID;
    bool m_isPlayer = false;

    std::unique_ptr<PanelServices> m_services;
    std::unique_ptr<CacheCleanup> m_cacheCleanup;
    std::unique_ptr<StorageHistoryController> m_storageHistory;
    std::unique_ptr<DeskSessions> m_deskSessions;
    std::unique_ptr<FocusCycleController> m_focusCycle;
    std::unique_ptr<WeatherService> m_weather;
    std::unique_ptr<RemindersService> m_reminders;
    std::unique_ptr<AssistantService> m_assistant;

    std::optional<DashboardSheet> m_dashboardSheet;
    DeskPage m_deskPage = DeskPage::desk;
    Module m_module = Module::overview;
    OverviewLayout m_overviewLayout;
    AudioState m_audio;
    std::optional<Battery> m_battery;
    std::optional<Route> m_route;
    std::optional<WiFiReading> m_wifi;
    std::vector<TrafficRate> m_traffic;
    std::vector<Volume> m_volumes;
    std::map<Module, ActivityTrace> m_activityTraces;
    std::map<Module, InstrumentReading> m_performance;
    std::optional<FolderSummary> m_folder;
    bool m_scanning = false;
    std::optional<QUrl> m_pickedVolume;
    std::optional<Date> m_lastUpdate;
    std::optional<Date> m_widgetSaved;
    std::optional<QString> m_widgetIssue;
    std::optional<QString> m_audioNotice;
    std::optional<QString> m_storageNotice;
    std::optional<VolumeRequest> m_volumePreview;
    VeskAppearance m_appearance = VeskAppearance::system;
    std::map<QString, AudioPreset> m_presets;
    VeskFinish m_finish = VeskFinish::graphite;

    // plain bookkeeping
    platform::network::PathMonitor* m_monitor = nullptr; // owned by the loop that made it
    std::shared_ptr<std::stop_source> m_scanJob;
    QPointer<QFileDialog> m_folderPanel;
    std::vector<OutputDevice> m_deviceList;
    std::optional<Date> m_lastSlowRead;
    std::optional<QString> m_snapshotURL;
    std::optional<Date> m_lastReload;
    std::optional<VeskSnapshot> m_lastPublished;
    std::optional<VolumeRequest> m_pendingVolume;
    bool m_volumeWriter = false;
    platform::clock::Handle m_volumePause;
    platform::clock::Handle m_widgetReload;
    platform::clock::Handle m_audioWidgetReload;
    bool m_observingAudioOutput = false;
    std::optional<quint32> m_observedOutput;
    std::function<void(quint32, const platform::audio::PropertyAddress*)> m_audioListener;
    bool m_dashboardActive = false;
    bool m_quickPanelVisible = false;
    std::set<Module> m_quickPanelModules;
    std::shared_ptr<Loop> m_monitoring;
    QUuid m_monitorGeneration = QUuid::createUuid();
    std::optional<PreviousCounter> m_previousCounter;
    std::optional<CPUTicks> m_previousCPU;
    std::shared_ptr<BarMetering> m_barMetering;
    std::set<DesktopBarModule> m_barModules;
};

} // namespace vesk
