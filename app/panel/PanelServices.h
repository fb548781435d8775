#pragma once

#include "app/shell/readings/WidgetMusicAction.h"
#include "shared/Date.h"
#include "shared/InstrumentReading.h"
#include "shared/VeskError.h"
#include "shared/WidgetPlaybackPosition.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The music and calendar service of every surface. Until a player link and calendar access exist it
// has nothing to read: the music and calendar readings stay absent.
class PanelServices final : public QObject {
    Q_OBJECT

public:
    explicit PanelServices(QObject* parent = nullptr);

    // Called on the main thread after a change of what the widgets show of music or the agenda.
    std::function<void()> onWidgetChange;

    // The throttled player read (when music is enabled) and then the throttled agenda read.
    void refresh();
    // The music half of `refresh` alone.
    void refreshConnectedMusic();

    const std::optional<InstrumentReading>& musicReading() const { return m_musicReading; }
    std::optional<bool> musicPlaying() const { return m_musicPlaying; }
    const std::optional<WidgetPlaybackPosition>& musicPosition() const { return m_musicPosition; }
    const std::optional<QByteArray>& musicArtwork() const { return m_musicArtwork; }
    const std::optional<InstrumentReading>& calendarReading() const { return m_calendarReading; }
    std::optional<Date> todayDate() const { return m_todayDate; }

    // Performs a widget's music button on the player; `done` gets the error for the intent, or
    // nothing on success. Always answers on the main thread.
    void commandFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done);

private:
    bool musicEnabled() const { return false; } // no player link is connected yet
    QString playerTitle() const;

    std::optional<InstrumentReading> m_musicReading;
    std::optional<bool> m_musicPlaying;
    std::optional<WidgetPlaybackPosition> m_musicPosition;
    std::optional<QByteArray> m_musicArtwork;
    std::optional<InstrumentReading> m_calendarReading;
    std::optional<Date> m_todayDate;
};

} // namespace vesk
