/*
 * Keeps listener blocks in a map behind one mutex and calls them later from the application
 * object's event loop. A notification copies the matching blocks under the lock, posts them as one
 * queued call and returns; the queued call checks each registration again just before its block
 * runs. Blocks are called with the lock released, so a block may itself add or remove listeners.
 * Posted calls reach the shared state only through a weak pointer, so they may outlive the
 * registry.
 */
#include "platform/audio/ListenerRegistry.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <map>
#include <optional>
#include <mutex>

namespace platform::audio {

namespace {

// The id tells two registrations of one block apart: after a remove and a new add the block
// compares equal but has a new id, so a delivery posted for the old registration is dropped.
struct Registration {
    quint64 id = 0;
    ListenerBlock block;
};

using Key = std::pair<ObjectID, PropertyAddress>;

// A copy of what one call needs, since the map may have changed by the time the call is made. The
// address handed to the block points into `key`.
struct Delivery {
    Key key;
    quint64 registration = 0;
    ListenerBlock block;
    std::optional<PropertyData> value;
};

} // namespace

struct ListenerRegistry::Shared {
    mutable std::mutex mutex;
    std::map<Key, std::vector<Registration>> entries;
    quint64 nextRegistration = 1;

    // Takes the lock itself, so the caller must not hold it: std::mutex is not recursive.
    bool stillRegistered(const Key& key, quint64 registration) const
    {
        std::lock_guard lock(mutex);
        const auto found = entries.find(key);
        return found != entries.end()
            && std::any_of(found->second.begin(), found->second.end(),
                [&](const Registration& r) { return r.id == registration; });
    }
};

ListenerRegistry::ListenerRegistry() : m_shared(std::make_shared<Shared>()) {}

ListenerRegistry::~ListenerRegistry() = default;

Status ListenerRegistry::add(ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    if (!block)
        return status::illegalOperation;
    std::lock_guard lock(m_shared->mutex);
    // A list created here gets its first block at once, and remove() erases a list that has become
    // empty, so each key in the map has at least one block.
    auto& list = m_shared->entries[Key{object, address}];
    if (std::none_of(list.begin(), list.end(), [&](const Registration& r) { return r.block == block; }))
        list.push_back(Registration{m_shared->nextRegistration++, block});
    return status::ok;
}

Status ListenerRegistry::remove(ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    std::lock_guard lock(m_shared->mutex);
    const auto found = m_shared->entries.find(Key{object, address});
    if (found == m_shared->entries.end())
        return status::illegalOperation;
    auto& list = found->second;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.block == block; });
    if (it == list.end())
        return status::illegalOperation;
    list.erase(it);
    // `list` refers into the entry erased here and must not be used afterwards.
    if (list.empty())
        m_shared->entries.erase(found);
    return status::ok;
}

std::size_t ListenerRegistry::count(ObjectID object, const PropertyAddress& address) const
{
    std::lock_guard lock(m_shared->mutex);
    const auto found = m_shared->entries.find(Key{object, address});
    return found == m_shared->entries.end() ? 0 : found->second.size();
}

std::size_t ListenerRegistry::count() const
{
    std::lock_guard lock(m_shared->mutex);
    std::size_t total = 0;
    for (const auto& [key, list] : m_shared->entries)
        total += list.size();
    return total;
}

void ListenerRegistry::notify(ObjectID object, const std::vector<PropertyAddress>& changed)
{
    notify(object, changed, {});
}

void ListenerRegistry::notify(
    ObjectID object, const std::vector<PropertyAddress>& changed, const std::vector<PropertyData>& values)
{
    std::vector<Delivery> deliveries;
    {
        std::lock_guard lock(m_shared->mutex);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const auto found = m_shared->entries.find(Key{object, changed[i]});
            if (found == m_shared->entries.end())
                continue;
            // `values` may be shorter than `changed`: with three addresses and one value, the
            // first delivery carries the value and the other two pass a null pointer.
            const auto value = i < values.size() ? std::optional(values[i]) : std::nullopt;
            for (const Registration& r : found->second)
                deliveries.push_back(Delivery{found->first, r.id, r.block, value});
        }
    }
    // Without an application object there is no event loop to post to, and the notification is
    // dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (deliveries.empty() || !app)
        return;
    std::weak_ptr<Shared> weak = m_shared;
    // The queued connection posts even when the caller is on the main thread, so blocks do not run
    // inside notify().
    QMetaObject::invokeMethod(
        app,
        [weak, deliveries = std::move(deliveries)] {
            for (const Delivery& d : deliveries) {
                // Checked one by one: an earlier listener may remove a later one.
                const auto shared = weak.lock();
                // The weak pointer is locked anew for each delivery, as a block may also destroy
                // the registry; the remaining deliveries are then skipped.
                if (!shared || !shared->stillRegistered(d.key, d.registration))
                    continue;
                (*d.block)(1, &d.key.second, d.value ? &*d.value : nullptr);
            }
        },
        Qt::QueuedConnection);
}

} // namespace platform::audio
