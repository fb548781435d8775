#pragma once

#include "platform/audio/AudioTypes.h"

namespace platform::audio {

// The sound-output hardware as objects with addressed properties. Every call is synchronous, safe
// from any thread and returns a status; nothing is kept between calls but what the service's change
// notices keep current. While the backing service is unavailable every call fails with
// status::notRunning (hasProperty answers false), which reads as a system without devices.
//
// Listener blocks are delivered on the main thread. A block stays registered until the very same
// block is removed from the same object and address; a block removed before a pending delivery
// runs is not called. A backend that learns the new value together with the change passes it with
// the delivery; a listener given no value reads the property.
class AudioObjects {
public:
    virtual ~AudioObjects() = default;

    virtual bool hasProperty(ObjectID object, const PropertyAddress& address) = 0;
    virtual Status isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable) = 0;
    virtual Status propertyDataSize(ObjectID object, const PropertyAddress& address, quint32& size) = 0;
    // Reads the value into `data`. `ioSize` gives the room in bytes and comes back as the size read;
    // a list is cut to the room, a scalar needs its whole size.
    virtual Status propertyData(
        ObjectID object, const PropertyAddress& address, quint32& ioSize, PropertyData& data) = 0;
    // Sets the value; `size` must be the value's exact size.
    virtual Status setPropertyData(
        ObjectID object, const PropertyAddress& address, quint32 size, const PropertyData& data) = 0;

    virtual Status addPropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block) = 0;
    virtual Status removePropertyListener(
        ObjectID object, const PropertyAddress& address, const ListenerBlock& block) = 0;

    // The service's own words for a failure a call returned `status` for: the text of its last
    // error of that kind where it gave one. Never empty for a failure.
    virtual QString errorText(Status status) const = 0;
};

} // namespace platform::audio
