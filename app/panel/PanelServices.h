#pragma once

#include "app/panel/AgendaEvent.h"
#include "app/music/MusicSpectrum.h"
#include "app/shell/readings/WidgetMusicAction.h"
#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/InstrumentReading.h"
#include "shared/VeskError.h"
#include "shared/WidgetPlaybackPosition.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace platform::calendar {
class EventStore;
}
namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

class CalendarLink;
struct AgendaReading;

// The music and calendar service of every surface. Until a player link exists it has no music to
// read: the music reading stays absent.
class PanelServices final : public QObject {
    Q_OBJECT

public:
    // What the agenda reads with. Without a store the calendar is unavailable.
    struct Agenda {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::calendar::EventStore* store = nullptr;
        std::function<CalendarContext()> calendar = &CalendarContext::current;
    };

    static constexpr double agendaInterval = 20; // seconds between unforced agenda reads

    // What the live spectrum listens with.
    struct SpectrumPlatform {
        platform::clock::Clock& clock;
        AudioHardware& audio;
        platform::audio::ProcessTaps& taps;
        platform::executor::Executor& tapControl; // one serial worker
    };

    // Without the spectrum's platform the spectrum finds no process to tap: unavailable.
    explicit PanelServices(Agenda agenda, std::optional<SpectrumPlatform> spectrum = std::nullopt, QObject* parent = nullptr);
    ~PanelServices() override;

    // The program's one live spectrum, made with the services and kept for their life.
    MusicSpectrum& spectrum() const { return *m_spectrum; }

    // Called on the main thread after a change of what the widgets show of music or the agenda.
    std::function<void()> onWidgetChange;

    // The throttled player read (when music is enabled) and then the throttled agenda read.
    void refresh();
    // The music half of `refresh` alone.
    void refreshConnectedMusic();
    // A player announced a change: reads it again. With no player link there is nothing to read.
    void musicChangedExternally() { refreshConnectedMusic(); }

    const std::optional<InstrumentReading>& musicReading() const { return m_musicReading; }
    std::optional<bool> musicPlaying() const { return m_musicPlaying; }
    const std::optional<WidgetPlaybackPosition>& musicPosition() const { return m_musicPosition; }
    const std::optional<QByteArray>& musicArtwork() const { return m_musicArtwork; }

    // ---- agenda (main thread) ----
    AgendaAccess agendaAccess() const { return m_agendaAccess; }
    const std::vector<AgendaEvent>& events() const { return m_events; }
    Date selectedDay() const { return m_selectedDay; }
    bool agendaBusy() const { return m_agendaBusy; }
    const std::vector<AgendaEvent>& workAgenda() const { return m_workAgenda; }
    std::optional<int> todayCount() const { return m_todayCount; }
    std::optional<Date> todayDate() const { return m_todayDate; }
    std::optional<InstrumentReading> calendarReading() const;
    // Asks for calendar access, then reads the agenda again.
    void requestAgenda();
    // Shows the events of the day that contains `day`.
    void selectDay(Date day);
    // The desktop has no privacy panes to open; the views offer no button that would call this.
    void openPrivacy(const QString& anchor);

    // Performs a widget's music button on the player; `done` gets the error for the intent, or
    // nothing on success. Always answers on the main thread.
    void commandFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done);

signals:
    void agendaAccessChanged();
    void eventsChanged();
    void selectedDayChanged();
    void agendaBusyChanged();
    void workAgendaChanged();
    void todayCountChanged();
    void todayDateChanged();

private:
    void refreshAgenda(bool force);
    void applyAgenda(Date today, const AgendaReading& reading);

    bool musicEnabled() const { return false; } // no player link is connected yet
    QString playerTitle() const;
    void makeSpectrum(const std::optional<SpectrumPlatform>& spectrum, platform::executor::Executor& executor);
    // The chosen player's process for the spectrum; none until a player link exists.
    std::optional<MusicSpectrum::Player> spectrumPlayer(MusicSource source) const;

    struct NoSound; // what a spectrum without a platform listens with
    std::shared_ptr<NoSound> m_noSound; // shared: its deleter is made where the type is whole
    std::unique_ptr<MusicSpectrum> m_spectrum;

    std::optional<InstrumentReading> m_musicReading;
    std::optional<bool> m_musicPlaying;
    std::optional<WidgetPlaybackPosition> m_musicPosition;
    std::optional<QByteArray> m_musicArtwork;

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    std::function<CalendarContext()> m_currentCalendar;
    std::shared_ptr<CalendarLink> m_calendar;
    AgendaAccess m_agendaAccess = AgendaAccess::needsConsent;
    std::vector<AgendaEvent> m_events;
    Date m_selectedDay;
    bool m_agendaBusy = false;
    std::vector<AgendaEvent> m_workAgenda;
    std::optional<int> m_todayCount;
    std::optional<Date> m_todayDate;
    std::optional<std::stop_source> m_agendaTask;
    std::optional<Date> m_lastAgendaRefresh; // none: the distant past
    std::stop_source m_lifetime;             // stops the access request when the services go
};

} // namespace vesk
