/*
 * Rereads the battery on every power notification and compares it with two separate baselines.
 * m_noticed moves with each reading and decides on notices; m_lastState and m_lastPercent move
 * when the widgets are reloaded and decide on the next reload. start() has to run first, as it
 * sets both.
 */
#include "app/shell/PowerWatcher.h"

#include "app/shell/readings/PowerHardware.h"

#include <cstdlib>

namespace vesk {

namespace {
BatteryNotice::Reading readingOf(const std::optional<Battery>& battery)
{
    if (!battery)
        return {};
    return {battery->state, battery->percent};
}
} // namespace

PowerWatcher::PowerWatcher(platform::power::Power& power, platform::widgets::WidgetCenter& widgets,
    platform::clock::Clock& clock, QObject* parent)
    : QObject(parent), m_power(power), m_widgets(widgets), m_clock(clock)
{}

void PowerWatcher::start()
{
    if (m_source)
        return;
    m_source = m_power.notifications([this] { changed(); });
    if (!m_source)
        return;
    const auto reading = readingOf(PowerHardware::read(m_power));
    m_lastState = reading.state;
    m_lastPercent = reading.percent;
    m_noticed = reading;
}

void PowerWatcher::changed()
{
    const auto reading = readingOf(PowerHardware::read(m_power));
    if (auto notice = BatteryNotice::activity(m_noticed, reading))
        emit noticed(*notice);
    m_noticed = reading;

    const bool sameState = reading.state == m_lastState;
    // Measured from the last reload, so small steps add up: 80 to 78 is passed over, then 75 makes
    // 5 and qualifies. A missing percentage counts as 0.
    const int delta = std::abs(reading.percent.value_or(0) - m_lastPercent.value_or(0));
    if (sameState && delta < reloadDelta)
        return;
    // A clock set back counts as elapsed, so reloads never stall behind a future stamp.
    if (sameState && m_lastReload && m_clock.wallSince(*m_lastReload) < reloadInterval)
        return;
    // A changed state gets here at once, past both the step and the interval.
    m_lastState = reading.state;
    m_lastPercent = reading.percent;
    m_lastReload = m_clock.now();
    m_widgets.reloadTimelines(QStringLiteral("vesk.power"));
    m_widgets.reloadTimelines(QStringLiteral("vesk.overview"));
}

} // namespace vesk
