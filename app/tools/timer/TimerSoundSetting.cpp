/*
 * Caches the stored switch at construction; later changes reach observers first and the defaults
 * after.
 */
#include "app/tools/timer/TimerSoundSetting.h"

#include "platform/defaults/Defaults.h"

namespace vesk {

TimerSoundSetting::TimerSoundSetting(platform::defaults::Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_on(defaults.boolean(key).value_or(true))
{}

void TimerSoundSetting::setOn(bool on)
{
    const bool changed = on != m_on;
    // Updated before the signal, so observers calling on() read the new value.
    m_on = on;
    if (changed)
        emit onChanged(on);
    m_defaults.setBoolean(key, on);
}

} // namespace vesk
