// The position controls' choice between the time left and the track's length.
#include "app/panel/PanelServices.h"

#include "platform/defaults/Defaults.h"

namespace vesk {

bool PanelServices::remainingTime() const
{
    if (!m_musicPlatform)
        return m_remainingTime;
    return m_musicPlatform->defaults.boolean(remainingTimeKey).value_or(true);
}

void PanelServices::setRemainingTime(bool remaining)
{
    if (!m_musicPlatform) {
        if (remaining == m_remainingTime)
            return;
        m_remainingTime = remaining;
        emit remainingTimeChanged();
        return;
    }
    // Stored even when unchanged, so an absent key becomes the explicit choice; the settings'
    // change signal tells every control.
    m_musicPlatform->defaults.setBoolean(remainingTimeKey, remaining);
}

void PanelServices::followRemainingTime()
{
    m_remainingTime = remainingTime();
    connect(&m_musicPlatform->defaults, &platform::defaults::Defaults::changed, this, [this](const QString& key) {
        if (key != remainingTimeKey)
            return;
        const bool now = remainingTime();
        if (now == m_remainingTime)
            return;
        m_remainingTime = now;
        emit remainingTimeChanged();
    });
}

} // namespace vesk
