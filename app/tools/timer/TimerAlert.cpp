/*
 * Rings through the sound service when there is one and the shared setting is on, and words the
 * notice from the progress that ended.
 */
#include "app/tools/timer/TimerAlert.h"

#include "app/tools/timer/TimerSoundSetting.h"

#include <algorithm>

namespace vesk {

TimerAlert::TimerAlert(TimerSoundSetting& setting, platform::sounds::Sounds* sounds)
    : m_setting(setting), m_sounds(sounds)
{}

bool TimerAlert::playsSound() const
{
    return m_setting.on();
}

void TimerAlert::setPlaysSound(bool on)
{
    m_setting.setOn(on);
}

void TimerAlert::ring() const
{
    if (m_sounds && m_setting.on())
        m_sounds->play(endSound);
}

std::pair<QString, QString> TimerAlert::notice(const FocusProgress& ended)
{
    if (ended.isTimer())
        return {QStringLiteral("timer"), QStringLiteral("Time’s up")};
    // The ended progress still carries the old round: a break after round 1 of 4 announces round
    // 2, capped at the plan's last.
    if (ended.stage == FocusStage::rest)
        return {QStringLiteral("brain.head.profile"),
            QStringLiteral("Break over · round %1").arg(std::min(ended.round + 1, ended.plan.rounds))};
    // Focus round 1 of 4 leads to a break; round 4 of 4, or a single focus, falls through to done.
    if (!ended.single && ended.round < ended.plan.rounds)
        return {QStringLiteral("cup.and.saucer.fill"), QStringLiteral("Break · %1 min").arg(ended.plan.breakMinutes)};
    return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Focus done")};
}

} // namespace vesk
