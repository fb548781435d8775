#include "app/storage/StorageHistoryController.h"

namespace vesk {

StorageHistoryController::StorageHistoryController(platform::defaults::Defaults& defaults, QObject* parent)
    : QObject(parent), m_journal(defaults.data(journalKey))
{}

void StorageHistoryController::start()
{
    m_started = true;
}

} // namespace vesk
