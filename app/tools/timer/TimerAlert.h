#pragma once

#include "app/focus/FocusProgress.h"
#include "platform/sounds/Sounds.h"

#include <QString>

#include <utility>

namespace vesk {

class TimerSoundSetting;

// The end of a focus segment or timer: its sound, played while the sound setting is on, and the
// notch notice for it. Main thread only.
class TimerAlert {
public:
    // The theme's short chime for a finished task.
    static inline const platform::sounds::Event endSound{
        QStringLiteral("complete"), QStringLiteral("Time’s up"), QStringLiteral("event")};

    // Without sounds the alert rings silently.
    TimerAlert(TimerSoundSetting& setting, platform::sounds::Sounds* sounds);

    bool playsSound() const;
    void setPlaysSound(bool on);
    // Plays the end sound once when the setting is on, without waiting for it.
    void ring() const;

    // The symbol name and title of the notice for the segment that ended.
    static std::pair<QString, QString> notice(const FocusProgress& ended);

private:
    TimerSoundSetting& m_setting;
    platform::sounds::Sounds* m_sounds;
};

} // namespace vesk
