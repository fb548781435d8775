/*
 * Latches m_started on the first start() that finds the setting true; an unset value counts as
 * false.
 */
#include "app/tools/DownloadWatcher.h"

#include "platform/defaults/Defaults.h"

namespace vesk {

DownloadWatcher::DownloadWatcher(platform::defaults::Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{}

void DownloadWatcher::start()
{
    if (m_started || !m_defaults.boolean(enabledKey).value_or(false))
        return;
    m_started = true;
}

} // namespace vesk
