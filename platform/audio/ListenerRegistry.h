#pragma once

#include "platform/audio/AudioTypes.h"

#include <memory>
#include <vector>

namespace platform::audio {

// The listener blocks of one backend, keyed by object, address and registration. Safe from any
// thread; deliveries are posted to the main thread (the application object's thread) and skipped
// when their registration was removed in the meantime or the registry is gone.
class ListenerRegistry final {
public:
    ListenerRegistry();
    ~ListenerRegistry();
    ListenerRegistry(const ListenerRegistry&) = delete;
    ListenerRegistry& operator=(const ListenerRegistry&) = delete;

    // Adding a block that is already registered on the address changes nothing.
    Status add(ObjectID object, const PropertyAddress& address, const ListenerBlock& block);
    // Only the very block that was added is removed; another block fails with illegalOperation.
    Status remove(ObjectID object, const PropertyAddress& address, const ListenerBlock& block);
    std::size_t count(ObjectID object, const PropertyAddress& address) const;
    std::size_t count() const;

    // Calls every block registered on `object` for one of `changed`, once per address, with that
    // address; on the main thread, after the caller returns. `values`, when given, holds the new value
    // of each changed address in the same order and is passed on with it.
    void notify(ObjectID object, const std::vector<PropertyAddress>& changed);
    void notify(ObjectID object, const std::vector<PropertyAddress>& changed, const std::vector<PropertyData>& values);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace platform::audio
