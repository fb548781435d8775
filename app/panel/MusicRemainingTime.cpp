#include "app/panel/MusicRemainingTime.h"

#include "platform/defaults/Defaults.h"

namespace vesk {

MusicRemainingTime::MusicRemainingTime(platform::defaults::Defaults* defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    if (!m_defaults)
        return;
    m_remaining = remaining();
    connect(m_defaults, &platform::defaults::Defaults::changed, this, [this](const QString& changedKey) {
        if (changedKey != key)
            return;
        const bool now = remaining();
        if (now == m_remaining)
            return;
        m_remaining = now;
        emit changed();
    });
}

bool MusicRemainingTime::remaining() const
{
    if (!m_defaults)
        return m_remaining;
    return m_defaults->boolean(key).value_or(true);
}

void MusicRemainingTime::setRemaining(bool remaining)
{
    if (!m_defaults) {
        if (remaining == m_remaining)
            return;
        m_remaining = remaining;
        emit changed();
        return;
    }
    // Stored even when unchanged, so an absent key becomes the explicit choice; the settings'
    // change signal tells every control.
    m_defaults->setBoolean(key, remaining);
}

} // namespace vesk
