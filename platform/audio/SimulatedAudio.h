#pragma once

#include "platform/audio/AudioObjects.h"
#include "platform/audio/ListenerRegistry.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::audio {

// Audio objects held in memory and scripted by tests: devices with any properties, settable flags,
// calls that fail with a given status, and listeners fired on demand. A successful set that changes
// a value notifies that address's listeners, as the hardware does.
class SimulatedAudio final : public AudioObjects {
public:
    enum class Call { settable, size, get, set, addListener, removeListener };

    struct Write {
        ObjectID object = unknownObject;
        PropertyAddress address;
        PropertyData data;
        friend bool operator==(const Write&, const Write&) = default;
    };

    // A system object with no devices; its default output reads 0 and can be set.
    SimulatedAudio();
    // Two outputs with volume and mute, the first the default; for running the programs simulated.
    static std::unique_ptr<SimulatedAudio> withSampleDevices();

    // A device with uid, name and the given numbers of output and input streams, listed last.
    ObjectID addDevice(const QString& uid, const QString& name, int outputStreams = 1, int inputStreams = 0);
    void removeDevice(ObjectID device);
    void setProperty(ObjectID object, const PropertyAddress& address, PropertyData value);
    void setProperty(ObjectID object, const PropertyAddress& address, PropertyData value, bool settable);
    void removeProperty(ObjectID object, const PropertyAddress& address);
    void setSettable(ObjectID object, const PropertyAddress& address, bool settable);
    void setDefaultOutput(ObjectID device);
    std::optional<PropertyData> property(ObjectID object, const PropertyAddress& address) const;

    // Makes the call fail with `status` for that object and address until cleared.
    void fail(Call call, ObjectID object, const PropertyAddress& address, Status status);
    void clearFailures();

    // Notifies the listeners of those addresses as a change on the hardware would.
    void fire(ObjectID object, const std::vector<PropertyAddress>& addresses);
    // Sets the value and notifies the listeners with it, as a sound server that sends the new state
    // with its change notice does.
    void report(ObjectID object, const PropertyAddress& address, PropertyData value);
    std::size_t listenerCount(ObjectID object, const PropertyAddress& address) const;
    std::size_t listenerCount() const;
    // Every successful set, in order.
    std::vector<Write> writes() const;

    bool hasProperty(ObjectID object, const PropertyAddress& address) override;
    Status isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable) override;
    Status propertyDataSize(ObjectID object, const PropertyAddress& address, quint32& size) override;
    Status propertyData(ObjectID object, const PropertyAddress& address, quint32& ioSize, PropertyData& data) override;
    Status setPropertyData(
        ObjectID object, const PropertyAddress& address, quint32 size, const PropertyData& data) override;
    Status addPropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block) override;
    Status removePropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block) override;
    QString errorText(Status status) const override;

private:
    struct Property {
        PropertyData value;
        bool settable = false;
    };
    struct Object {
        std::map<PropertyAddress, Property> properties;
    };

    // With the mutex held.
    std::optional<Status> failure(Call call, ObjectID object, const PropertyAddress& address) const;
    const Property* find(ObjectID object, const PropertyAddress& address) const;
    Status lookup(Call call, ObjectID object, const PropertyAddress& address, const Property*& found) const;
    std::vector<ObjectID>& listed();

    mutable std::mutex m_mutex;
    std::map<ObjectID, Object> m_objects;
    std::map<std::tuple<Call, ObjectID, PropertyAddress>, Status> m_failures;
    std::vector<Write> m_writes;
    ObjectID m_nextID = 2;
    ListenerRegistry m_listeners;
};

} // namespace platform::audio
