#include "platform/defaults/WriteBatch.h"

#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::defaults {

namespace {

struct Deferred {
    QPointer<QObject> store;
    std::function<void()> write;
};

thread_local int batches = 0;
thread_local std::vector<Deferred> deferred;

} // namespace

WriteBatch::WriteBatch()
{
    ++batches;
}

WriteBatch::~WriteBatch()
{
    if (--batches > 0)
        return;
    // A write may set more (a store that keeps an unreadable value aside): it goes out at once.
    std::vector<Deferred> writes = std::exchange(deferred, {});
    for (Deferred& each : writes)
        if (each.store)
            each.write();
}

bool WriteBatch::holding()
{
    return batches > 0;
}

void WriteBatch::defer(QObject& store, std::function<void()> write)
{
    if (std::ranges::any_of(deferred, [&](const Deferred& each) { return each.store == &store; }))
        return;
    deferred.push_back({QPointer<QObject>(&store), std::move(write)});
}

} // namespace platform::defaults
