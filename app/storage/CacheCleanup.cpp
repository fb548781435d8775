#include "app/storage/CacheCleanup.h"

namespace vesk {

CacheCleanup::CacheCleanup(platform::defaults::Defaults& defaults, QObject* parent)
    : QObject(parent), m_status(CacheWidgetStatus::read()),
      m_oneClickEmptyTrash(defaults.boolean(oneClickEmptyTrashKey).value_or(false))
{
}

} // namespace vesk
