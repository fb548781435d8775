// Every module's reading, the widget snapshot made from them, and the refresh a widget's music
// button asks for.
#include "app/shell/VeskModel.h"

#include "app/focus/FocusCycleController.h"
#include "app/panel/PanelServices.h"
#include "shared/TileDates.h"
#include "app/services/reminders/RemindersService.h"
#include "app/services/weather/WeatherService.h"
#include "app/shell/FiniteSnapshot.h"
#include "app/shell/readings/SystemReadings.h"
#include "app/storage/CacheCleanup.h"
#include "shared/CalendarContext.h"
#include "shared/DaysProgress.h"
#include "shared/Measures.h"
#include "shared/Observed.h"

namespace vesk {

namespace {

const QString none = QStringLiteral("—");

// A reading with a dash for its value and no fraction, for a module that has nothing to show; the
// detail carries the reason or tells the user what to do.
InstrumentReading fallback(QString detail)
{
    return {none, std::move(detail), std::nullopt, {}};
}

} // namespace

// ---- readings ----

InstrumentReading VeskModel::reading(Module module, bool includePreview) const
{
    // The switch has no default, so a compiler can warn when a Module value is left out; the
    // return after it covers a value that matches no case.
    switch (module) {
    case Module::overview:
        return {QStringLiteral("VESK"), QStringLiteral("Overview"), std::nullopt, {}};
    case Module::audio: {
        // With includePreview the figure comes from displayVolume(), otherwise straight from the
        // audio state. snapshot() passes false, so that a widget stores the state's volume.
        const std::optional<double> shown = includePreview ? displayVolume() : m_sound->audio().volume;
        const AudioState& audio = m_sound->audio();
        QString value = none;
        // Mute wins over the percentage in the text alone: a muted output at 0.4 reads "Muted" and
        // still hands on 0.4 as its fraction. An unknown mute counts as not muted.
        if (audio.muted.value_or(false))
            value = QStringLiteral("Muted");
        else if (shown)
            value = QString::number(Measures::percent(*shown)) + QStringLiteral("%");
        const auto device = audio.device();
        return {value, device ? device->name : QStringLiteral("Output unavailable"), shown,
            {audio.adjustable ? QStringLiteral("Device volume") : QStringLiteral("Volume control unavailable")}};
    }
    case Module::power:
        return SystemReadings::power(m_loop->battery());
    case Module::network:
        return SystemReadings::network(m_loop->route(), m_loop->wifi() ? m_loop->wifi()->rssi : std::nullopt);
    case Module::storage:
        // front() on an empty list is undefined, so the empty case is answered first. Otherwise
        // the first volume stands for storage as a whole.
        if (volumes().empty())
            return SystemReadings::storage(std::nullopt, std::nullopt);
        return SystemReadings::storage(volumes().front().title, volumes().front().capacity);
    case Module::music:
        return m_services->musicReading().value_or(fallback(QStringLiteral("Connect Music")));
    case Module::calendar:
        return m_services->calendarReading().value_or(fallback(QStringLiteral("Enable Calendar access")));
    case Module::cpu:
    case Module::gpu: {
        // Nothing is measured here: both modules look up the reading kept under their own key, and
        // a missing entry shows as sampling.
        const auto found = performance().find(module);
        return found != performance().end() ? found->second : fallback(QStringLiteral("Sampling activity"));
    }
    case Module::cleanup: {
        const auto& status = m_cacheCleanup->status();
        const QString detail = QStringLiteral("Browser & App Cache");
        // A missing status and a status without a byte count both give the dash, whereas a count
        // of zero is a real figure and is shown.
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
        // The locale's own order of month and year ("2026. december" in Hungarian).
        return {calendar.locale.toString(today, QStringLiteral("d")),
            TileDates::format(m_clock.now(), "yMMMM", calendar), std::nullopt, {}};
    }
    case Module::days: {
        // The fraction is the share of the month reached, today included: day 15 of 30 gives 0.5.
        // The cast keeps the division from being done in whole numbers.
        const DaysProgress days(m_clock.now(), CalendarContext::current());
        return {QString::number(days.monthLeft()), QStringLiteral("days left this month"),
            static_cast<double>(days.dayOfMonth) / days.daysInMonth, {}};
    }
    }
    return fallback(QString());
}

// ---- the snapshot ----

std::optional<VeskSnapshot> VeskModel::snapshot(Date now) const
{
    // Before the first update there is nothing worth storing, so the caller gets no snapshot
    // instead of one full of placeholders.
    if (m_isPlayer || !lastUpdate())
        return std::nullopt;
    // Music, calendar and weather are passed as optionals and not through reading(), so an absent
    // one stays absent instead of turning into text such as "Connect Music". withFiniteNumbers
    // goes over the finished snapshot.
    return withFiniteNumbers(VeskSnapshot(now, reading(Module::audio, false), reading(Module::power),
        reading(Module::network), reading(Module::storage), m_appearance, m_finish, m_services->musicReading(),
        m_services->musicPlaying(), m_services->musicPosition(), m_services->musicArtwork(),
        m_services->calendarReading(), m_services->todayDate(), m_weather->reading()));
}

void VeskModel::publish(bool forceReload, bool forceWrite)
{
    m_publisher->publish(forceReload, forceWrite);
}

// ---- music buttons on the widgets ----

void VeskModel::controlMusicFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done)
{
    // The command may finish after the model is destroyed. The pointer is null by then, and done
    // still receives the error, so the caller is not left waiting.
    QPointer<VeskModel> self(this);
    m_services->commandFromWidget(action, [self, done = std::move(done)](std::optional<VeskError> error) {
        if (!self) {
            done(std::move(error));
            return;
        }
        // The refresh follows a failed command as well as a successful one; the command's error is
        // held back and handed to done once the refresh has ended.
        self->refreshWidgetAfterMusicAction([done, error] { done(error); });
    });
}

// Takes the cheapest of three ways: publish this run's readings, patch the stored snapshot, or run
// a full refresh first. The music timelines are reloaded after the data is dealt with and before
// done, so that they don't start from the earlier state.
void VeskModel::refreshWidgetAfterMusicAction(std::function<void()> done)
{
    if (lastUpdate()) {
        // The write is forced but the general reload is not, because the music widgets are
        // reloaded explicitly next.
        publish(false, true);
        m_publisher->reloadMusic();
        done();
        return;
    }
    // Only the music fields are renewed; the rest, its time included, is the earlier run's.
    const bool renewed = m_publisher->renewStored([this](VeskSnapshot& stored) {
        stored.music = m_services->musicReading();
        stored.musicPlaying = m_services->musicPlaying();
        stored.musicPosition = m_services->musicPosition();
        stored.musicArtwork = m_services->musicArtwork();
    });
    if (renewed) {
        m_publisher->reloadMusic();
        done();
        return;
    }
    QPointer<VeskModel> self(this);
    // Reached when this run has no update and the stored snapshot could not be renewed. If the
    // model goes away meanwhile, publishing is skipped but done is still called.
    refresh([self, done = std::move(done)] {
        if (self) {
            self->publish(false, false);
            self->m_publisher->reloadMusic();
        }
        done();
    });
}

} // namespace vesk
