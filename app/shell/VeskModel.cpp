#include "app/shell/VeskModel.h"

#include "app/desk/DeskSessions.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/focus/FocusCycleController.h"
#include "app/panel/PanelServices.h"
#include "app/services/AssistantService.h"
#include "app/services/RemindersService.h"
#include "app/services/WeatherService.h"
#include "app/storage/CacheCleanup.h"
#include "app/storage/FolderScanner.h"
#include "app/storage/StorageHistoryController.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "shared/Observed.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QThread>

#include <algorithm>

namespace vesk {

namespace {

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
      m_executor(platform.executor),
      m_defaults(platform.defaults),
      m_audioHardware(platform.audio),
      m_power(platform.power),
      m_performanceSource(platform.performance),
      m_network(platform.network),
      m_volumeSource(platform.volumes),
      m_widgets(platform.widgets),
      m_store(platform.store),
      m_groupID(std::move(platform.groupID)),
      m_isPlayer(platform.isPlayer)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());

    m_services = std::make_unique<PanelServices>();
    m_cacheCleanup = std::make_unique<CacheCleanup>(m_defaults, m_widgets, m_clock);
    m_storageHistory = std::make_unique<StorageHistoryController>(m_defaults);
    m_deskSessions = std::make_unique<DeskSessions>(m_clock);
    m_focusCycle = std::make_unique<FocusCycleController>(m_clock);
    m_weather = std::make_unique<WeatherService>();
    m_reminders = std::make_unique<RemindersService>();
    m_assistant = std::make_unique<AssistantService>();

    m_overviewLayout = storedOverviewLayout(m_defaults);
    m_appearance = storedEnum(m_defaults, appearanceKey, VeskAppearance::system);
    m_finish = storedEnum(m_defaults, finishKey, VeskFinish::graphite);

    QPointer<VeskModel> self(this);
    m_focusCycle->onChange = [self](const std::optional<FocusSession>& session) {
        if (!self)
            return;
        self->m_deskSessions->applyPower(session);
        if (self->onFocusChange)
            self->onFocusChange(session);
    };

    if (const auto data = m_defaults.data(presetsKey)) {
        if (auto presets = decode<std::map<QString, AudioPreset>>(*data))
            assignObserved<Announce::always>(this, m_presets, std::move(*presets), &VeskModel::presetsChanged);
    }

    if (!m_isPlayer) {
        m_deskSessions->applyPower(m_focusCycle->session());
        m_services->onWidgetChange = [self] {
            if (self)
                self->scheduleWidgetReload();
        };
    }
}

VeskModel::~VeskModel()
{
    m_focusCycle->onChange = nullptr;
    m_services->onWidgetChange = nullptr;
    cancelScan();
    if (m_monitoring)
        leave(m_monitoring);
    m_barMetering.reset();
    m_volumePause.cancel();
    m_widgetReload.cancel();
    m_audioWidgetReload.cancel();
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

void VeskModel::setAudioNotice(std::optional<QString> notice)
{
    assignObserved(this, m_audioNotice, std::move(notice), &VeskModel::audioNoticeChanged);
}

void VeskModel::setVolumePreview(std::optional<VolumeRequest> preview)
{
    assignObserved(this, m_volumePreview, preview, &VeskModel::volumePreviewChanged);
}

void VeskModel::setScanning(bool scanning)
{
    assignObserved(this, m_scanning, scanning, &VeskModel::scanningChanged);
}

std::optional<FocusSession> VeskModel::focusSession() const
{
    return m_focusCycle->session();
}

// ---- selection ----

void VeskModel::select(Module module)
{
    setModule(module);
    setDeskPage(module == Module::overview ? DeskPage::desk : DeskPage::library);
    if (module != Module::network
        && (!m_quickPanelVisible || !m_quickPanelModules.contains(Module::network)))
        clearTraffic();
}

// ---- overview dials ----

void VeskModel::selectOverviewDial(Module module, int slot)
{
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
    if (!assignObserved(this, m_overviewLayout, layout, &VeskModel::overviewLayoutChanged))
        return;
    QStringList names;
    for (Module module : m_overviewLayout.modules())
        names << rawText(module);
    m_defaults.setTextList(overviewDialsKey, names);
}

// ---- finish and appearance ----

void VeskModel::setFinish(VeskFinish finish)
{
    if (!assignObserved(this, m_finish, finish, &VeskModel::finishChanged))
        return;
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
    if (minutes != 15 && minutes != 25 && minutes != 50)
        return;
    m_focusCycle->startSingle(m_clock.now().adding(minutes * 60.0));
}

void VeskModel::startFocus(Date until)
{
    m_focusCycle->startSingle(until);
}

bool VeskModel::startDeskFocus(const QString& name, const DeskSessionRecipe& recipe)
{
    const auto& allowed = DeskSessionRecipe::durations;
    if (std::find(allowed.begin(), allowed.end(), recipe.minutes) == allowed.end())
        return false;
    return m_focusCycle->startSingle(m_clock.now().adding(recipe.minutes * 60.0), name, recipe.keepAwake);
}

void VeskModel::endFocus()
{
    m_focusCycle->stop();
}

// ---- storage ----

std::optional<Volume> VeskModel::volume() const
{
    if (m_volumes.empty())
        return std::nullopt;
    if (m_pickedVolume) {
        for (const Volume& volume : m_volumes) {
            if (volume.url == *m_pickedVolume)
                return volume;
        }
    }
    return m_volumes.front();
}

void VeskModel::selectVolume(const QUrl& url)
{
    assignObserved(this, m_pickedVolume, std::optional<QUrl>(url), &VeskModel::pickedVolumeChanged);
}

void VeskModel::chooseFolder()
{
    if (m_folderPanel) {
        m_folderPanel->raise();
        m_folderPanel->activateWindow();
        return;
    }
    auto* panel = new QFileDialog(nullptr, QStringLiteral("Choose a folder to analyze"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Analyze"));
    panel->setWindowModality(Qt::NonModal);
    m_folderPanel = panel;
    QPointer<VeskModel> self(this);
    QPointer<QFileDialog> weakPanel(panel);
    connect(panel, &QFileDialog::finished, this, [self, weakPanel](int result) {
        if (!self)
            return;
        self->m_folderPanel = nullptr;
        if (result != QDialog::Accepted || !weakPanel)
            return;
        const QList<QUrl> urls = weakPanel->selectedUrls();
        if (!urls.isEmpty())
            self->scan(urls.front());
    });
    panel->show(); // open() would make it window-modal
}

void VeskModel::cancelScan()
{
    if (m_scanJob)
        m_scanJob->request_stop();
    m_scanJob.reset();
    setScanning(false);
}

void VeskModel::scan(const QUrl& folder)
{
    cancelScan();
    assignObserved(this, m_folder, std::optional<FolderSummary>(), &VeskModel::folderChanged);
    assignObserved(this, m_storageNotice, std::optional<QString>(), &VeskModel::storageNoticeChanged);
    setScanning(true);

    auto job = std::make_shared<std::stop_source>();
    m_scanJob = job;
    struct Outcome {
        std::optional<FolderSummary> summary;
        std::optional<QString> error; // absent with a summary, and after a cancellation
    };
    QPointer<VeskModel> self(this);
    m_executor.run(
        [folder](std::stop_token stop) {
            try {
                return Outcome{FolderScanner::scan(folder, stop), std::nullopt};
            } catch (const VeskError& error) {
                return Outcome{std::nullopt, error.message()};
            } catch (const std::exception&) {
                return Outcome{}; // cancelled: never shown
            }
        },
        [self, job](Outcome outcome) {
            if (!self || !self->m_scanning || self->m_scanJob != job)
                return;
            self->m_scanJob.reset();
            self->setScanning(false);
            if (outcome.summary)
                assignObserved(self.data(), self->m_folder, std::move(outcome.summary), &VeskModel::folderChanged);
            else if (outcome.error)
                assignObserved(self.data(), self->m_storageNotice, std::move(outcome.error),
                               &VeskModel::storageNoticeChanged);
        },
        job->get_token());
}

} // namespace vesk
