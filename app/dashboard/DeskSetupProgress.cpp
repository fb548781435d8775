/*
 * Combines a stored flag with a check for existing desk data. The constructor reads both from the
 * settings, and finish() sets the flag in memory and stores it.
 */
#include "app/dashboard/DeskSetupProgress.h"

#include "platform/defaults/Defaults.h"
#include "shared/Observed.h"

#include <algorithm>

namespace vesk {

namespace {

bool holdsDesk(const platform::defaults::Defaults& defaults)
{
    return std::ranges::any_of(
        DeskSetupProgress::deskKeys, [&defaults](const QString& key) { return defaults.contains(key); });
}

} // namespace

DeskSetupProgress::DeskSetupProgress(
    platform::defaults::Defaults& defaults, QString key, std::optional<bool> existingDesk, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_key(std::move(key)),
      m_existingDesk(existingDesk ? *existingDesk : holdsDesk(defaults)),
      m_completed(defaults.boolean(m_key).value_or(false))
{}

void DeskSetupProgress::setCompleted(bool completed)
{
    // Changes memory only; finish() is what stores the flag.
    assignObserved(this, m_completed, completed, &DeskSetupProgress::completedChanged);
}

void DeskSetupProgress::finish()
{
    setCompleted(true);
    // Not skipped when already completed, because setCompleted(true) alone leaves the store
    // untouched.
    m_defaults.setBoolean(m_key, true);
}

} // namespace vesk
