/*
 * Sets a one-way flag: start() may be called repeatedly, and after success the setting is no
 * longer read.
 */
#include "app/tools/HeadphonesWatcher.h"

#include "platform/defaults/Defaults.h"

namespace vesk {

HeadphonesWatcher::HeadphonesWatcher(platform::defaults::Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{}

void HeadphonesWatcher::start()
{
    if (m_started || !m_defaults.boolean(enabledKey).value_or(false))
        return;
    m_started = true;
}

} // namespace vesk
