// Every module's reading, and the widget snapshot the main program leaves in the App Group container
// with the reloads that make the widgets redraw from it.
#include "app/shell/VeskModel.h"

#include "app/focus/FocusCycleController.h"
#include "app/panel/PanelServices.h"
#include "app/services/RemindersService.h"
#include "app/services/WeatherService.h"
#include "app/shell/FiniteSnapshot.h"
#include "app/shell/readings/MusicWidgetKinds.h"
#include "app/shell/readings/SystemReadings.h"
#include "app/storage/CacheCleanup.h"
#include "platform/widgets/WidgetCenter.h"
#include "shared/CalendarContext.h"
#include "shared/DaysProgress.h"
#include "shared/Measures.h"
#include "shared/Observed.h"

namespace vesk {

namespace {

const QString none = QStringLiteral("—");

InstrumentReading fallback(QString detail)
{
    return {none, std::move(detail), std::nullopt, {}};
}

// What the widgets show changed; the time, the playback position and the artwork do not count.
bool differs(const VeskSnapshot& a, const VeskSnapshot& b)
{
    return a.audio != b.audio || a.power != b.power || a.network != b.network || a.storage != b.storage
        || a.appearance != b.appearance || a.finish != b.finish || a.music != b.music
        || a.musicPlaying != b.musicPlaying || a.calendar != b.calendar || a.calendarDay != b.calendarDay
        || a.weather != b.weather;
}

const QString containerIssue = QStringLiteral("The shared widget container is unavailable. Check App Group signing.");
const QString saveIssue = QStringLiteral("Widget snapshot could not be saved.");

} // namespace

// ---- readings ----

InstrumentReading VeskModel::reading(Module module, bool includePreview) const
{
    switch (module) {
    case Module::overview:
        return {QStringLiteral("VESK"), QStringLiteral("Overview"), std::nullopt, {}};
    case Module::audio: {
        const std::optional<double> shown = includePreview ? displayVolume() : m_audio.volume;
        QString value = none;
        if (m_audio.muted.value_or(false))
            value = QStringLiteral("Muted");
        else if (shown)
            value = QString::number(Measures::percent(*shown)) + QStringLiteral("%");
        const auto device = m_audio.device();
        return {value, device ? device->name : QStringLiteral("Output unavailable"), shown,
                {m_audio.adjustable ? QStringLiteral("Device volume") : QStringLiteral("Volume control unavailable")}};
    }
    case Module::power:
        return SystemReadings::power(m_battery);
    case Module::network:
        return SystemReadings::network(m_route, m_wifi ? m_wifi->rssi : std::nullopt);
    case Module::storage:
        if (m_volumes.empty())
            return SystemReadings::storage(std::nullopt, std::nullopt);
        return SystemReadings::storage(m_volumes.front().title, m_volumes.front().capacity);
    case Module::music:
        return m_services->musicReading().value_or(fallback(QStringLiteral("Connect Music")));
    case Module::calendar:
        return m_services->calendarReading().value_or(fallback(QStringLiteral("Enable Calendar access")));
    case Module::cpu:
    case Module::gpu: {
        const auto found = m_performance.find(module);
        return found != m_performance.end() ? found->second : fallback(QStringLiteral("Sampling activity"));
    }
    case Module::cleanup: {
        const auto& status = m_cacheCleanup->status();
        const QString detail = QStringLiteral("Browser & App Cache");
        if (!status || !status->bytes)
            return fallback(detail);
        return {Measures::bytes(*status->bytes), detail, std::nullopt, {}};
    }
    case Module::reminders:
        return m_reminders->reading();
    case Module::weather:
        return m_weather->reading().value_or(fallback(QStringLiteral("Choose a city")));
    case Module::timer:
        return m_focusCycle->reading();
    case Module::assistant:
        return {QStringLiteral("Ask"), QStringLiteral("Claude"), std::nullopt, {}};
    case Module::month: {
        const CalendarContext calendar = CalendarContext::current();
        const QDate today = calendar.day(m_clock.now());
        return {calendar.locale.toString(today, QStringLiteral("d")),
                calendar.locale.toString(today, QStringLiteral("MMMM yyyy")), std::nullopt, {}};
    }
    case Module::days: {
        const DaysProgress days(m_clock.now(), CalendarContext::current());
        return {QString::number(days.monthLeft()), QStringLiteral("days left this month"),
                static_cast<double>(days.dayOfMonth) / days.daysInMonth, {}};
    }
    }
    return fallback(QString());
}

// ---- the snapshot ----

VeskSnapshot VeskModel::snapshot(Date now) const
{
    return withFiniteNumbers(VeskSnapshot(now, reading(Module::audio, false), reading(Module::power),
        reading(Module::network), reading(Module::storage), m_appearance, m_finish, m_services->musicReading(),
        m_services->musicPlaying(), m_services->musicPosition(), m_services->musicArtwork(),
        m_services->calendarReading(), m_services->todayDate(), m_weather->reading()));
}

void VeskModel::publish(bool forceReload, bool forceWrite)
{
    if (m_isPlayer || !m_lastUpdate)
        return;
    if (!m_snapshotURL) {
        m_snapshotURL = VeskSnapshot::file(m_groupID);
        if (!m_snapshotURL) {
            assignObserved(this, m_widgetIssue, std::optional<QString>(containerIssue), &VeskModel::widgetIssueChanged);
            return;
        }
    }
    const Date now = m_clock.now();
    const VeskSnapshot next = snapshot(now);
    const bool changed = !m_lastPublished || differs(*m_lastPublished, next);
    if (!forceWrite && !forceReload && !changed && m_widgetSaved && m_clock.wallSince(*m_widgetSaved) < snapshotRenewal)
        return;
    try {
        next.write(*m_snapshotURL);
    } catch (const std::exception&) {
        assignObserved(this, m_widgetIssue, std::optional<QString>(saveIssue), &VeskModel::widgetIssueChanged);
        return;
    }
    m_lastPublished = next;
    assignObserved(this, m_widgetSaved, std::optional<Date>(now), &VeskModel::widgetSavedChanged);
    assignObserved(this, m_widgetIssue, std::optional<QString>(), &VeskModel::widgetIssueChanged);
    if (forceReload || (changed && (!m_lastReload || m_clock.wallSince(*m_lastReload) >= reloadInterval))) {
        m_widgets.reloadAllTimelines();
        m_lastReload = now;
    }
}

void VeskModel::scheduleWidgetReload()
{
    m_widgetReload.cancel();
    QPointer<VeskModel> self(this);
    m_widgetReload = m_clock.after(servicesPublishDelay, [self] {
        if (self)
            self->publish(true, false);
    });
}

void VeskModel::scheduleAudioWidgetReload()
{
    m_audioWidgetReload.cancel();
    QPointer<VeskModel> self(this);
    m_audioWidgetReload = m_clock.after(soundPublishDelay, [self] {
        if (!self)
            return;
        self->publish(false, false);
        self->m_widgets.reloadTimelines(QStringLiteral("vesk.audio"));
        self->m_widgets.reloadTimelines(QStringLiteral("vesk.overview"));
        MusicWidgetKinds::reload(self->m_widgets);
    });
}

// ---- music buttons on the widgets ----

void VeskModel::controlMusicFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done)
{
    QPointer<VeskModel> self(this);
    m_services->commandFromWidget(action, [self, done = std::move(done)](std::optional<VeskError> error) {
        if (!self) {
            done(std::move(error));
            return;
        }
        self->refreshWidgetAfterMusicAction([done, error] { done(error); });
    });
}

void VeskModel::refreshWidgetAfterMusicAction(std::function<void()> done)
{
    if (m_lastUpdate) {
        publish(false, true);
        MusicWidgetKinds::reload(m_widgets);
        done();
        return;
    }
    const auto file = VeskSnapshot::file(m_groupID);
    auto stored = file ? VeskSnapshot::read(file) : std::nullopt;
    if (stored) {
        // Only the music fields are renewed; the rest, its time included, is the earlier run's.
        stored->music = m_services->musicReading();
        stored->musicPlaying = m_services->musicPlaying();
        stored->musicPosition = m_services->musicPosition();
        stored->musicArtwork = m_services->musicArtwork();
        try {
            withFiniteNumbers(*stored).write(*file);
        } catch (const std::exception&) {
            assignObserved(this, m_widgetIssue, std::optional<QString>(saveIssue), &VeskModel::widgetIssueChanged);
        }
        MusicWidgetKinds::reload(m_widgets);
        done();
        return;
    }
    QPointer<VeskModel> self(this);
    refresh([self, done = std::move(done)] {
        if (self) {
            self->publish(false, false);
            MusicWidgetKinds::reload(self->m_widgets);
        }
        done();
    });
}

} // namespace vesk
