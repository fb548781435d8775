/*
 * Answers the audio object calls from a map of objects, each a map from address to a value and a
 * settable flag. Calls that read or write with a status go through lookup(), where a scripted
 * failure wins over a missing object, and that over a missing property. One mutex guards the
 * objects, failures and write log; the listener registry has its own lock and is called with this
 * mutex released. A set that changes a value, report() and fire() notify listeners, while the
 * other setters stay silent.
 */
#include "platform/audio/SimulatedAudio.h"

#include <algorithm>

namespace platform::audio {

SimulatedAudio::SimulatedAudio()
{
    Object& system = m_objects[systemObject];
    // Both properties are there from the start: listed() needs the device list to hold a vector of
    // ids, and a set of the default output is accepted only with the quint32 kind stored here.
    system.properties[address::devices] = Property{std::vector<ObjectID>{}, false};
    system.properties[address::defaultOutputDevice] = Property{quint32(unknownObject), true};
}

// Ids are handed out from 2 upwards, and a device takes one for itself before its streams: the
// speakers become 2 with stream 3, the headphones 4 with stream 5.
std::unique_ptr<SimulatedAudio> SimulatedAudio::withSampleDevices()
{
    auto audio = std::make_unique<SimulatedAudio>();
    const ObjectID speakers = audio->addDevice(QStringLiteral("sim-speakers"), QStringLiteral("Speakers"));
    // Marked settable, as setPropertyData() refuses to write the property otherwise.
    audio->setProperty(speakers, address::virtualMainVolume, 0.5f, true);
    audio->setProperty(speakers, address::mute, quint32(0), true);
    const ObjectID headphones = audio->addDevice(QStringLiteral("sim-headphones"), QStringLiteral("Headphones"));
    audio->setProperty(headphones, address::virtualMainVolume, 0.35f, true);
    audio->setProperty(headphones, address::mute, quint32(0), true);
    audio->setDefaultOutput(speakers);
    return audio;
}

// The reference points into the object map, so it may be used only while the mutex is held.
// std::get throws if the property has been given a value of another kind.
std::vector<ObjectID>& SimulatedAudio::listed()
{
    return std::get<std::vector<ObjectID>>(m_objects[systemObject].properties[address::devices].value);
}

ObjectID SimulatedAudio::addDevice(const QString& uid, const QString& name, int outputStreams, int inputStreams)
{
    std::lock_guard lock(m_mutex);
    const ObjectID device = m_nextID++;
    Object& object = m_objects[device];
    object.properties[address::deviceUID] = Property{uid, false};
    object.properties[address::name] = Property{name, false};
    // Both scopes get a streams property even for a count of 0, so a device without inputs reads
    // as an empty list and not as unknownProperty. The stream ids get no entry in m_objects;
    // asking for a property of one gives badObject until a setter creates it.
    for (const auto& [scopeCode, count] :
        {std::pair{scope::output, outputStreams}, std::pair{scope::input, inputStreams}}) {
        std::vector<ObjectID> streams;
        for (int i = 0; i < count; ++i)
            streams.push_back(m_nextID++);
        object.properties[PropertyAddress{selector::streams, scopeCode, mainElement}] = Property{streams, false};
    }
    listed().push_back(device);
    return device;
}

// Listeners are not notified and the default output is left alone, even when it names this device.
// An unknown id changes nothing.
void SimulatedAudio::removeDevice(ObjectID device)
{
    std::lock_guard lock(m_mutex);
    // The system object holds the device list that listed() works on, so it cannot be removed.
    if (device == systemObject)
        return;
    m_objects.erase(device);
    std::erase(listed(), device);
}

void SimulatedAudio::setProperty(ObjectID object, const PropertyAddress& address, PropertyData value)
{
    std::lock_guard lock(m_mutex);
    // Creates the object and the property when they are missing. An existing property keeps its
    // settable flag, and a new one starts as not settable.
    auto& property = m_objects[object].properties[address];
    property.value = std::move(value);
}

void SimulatedAudio::setProperty(ObjectID object, const PropertyAddress& address, PropertyData value, bool settable)
{
    std::lock_guard lock(m_mutex);
    m_objects[object].properties[address] = Property{std::move(value), settable};
}

void SimulatedAudio::removeProperty(ObjectID object, const PropertyAddress& address)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(object);
    if (found != m_objects.end())
        found->second.properties.erase(address);
}

// Unlike setProperty(), this creates nothing: an unknown object or address is ignored.
void SimulatedAudio::setSettable(ObjectID object, const PropertyAddress& address, bool settable)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(object);
    if (found == m_objects.end())
        return;
    const auto property = found->second.properties.find(address);
    if (property != found->second.properties.end())
        property->second.settable = settable;
}

void SimulatedAudio::setDefaultOutput(ObjectID device)
{
    std::lock_guard lock(m_mutex);
    // Replaces the value alone, so the property keeps its settable flag. The id is not checked
    // against the listed devices.
    m_objects[systemObject].properties[address::defaultOutputDevice].value = quint32(device);
}

std::optional<PropertyData> SimulatedAudio::property(ObjectID object, const PropertyAddress& address) const
{
    std::lock_guard lock(m_mutex);
    const Property* found = find(object, address);
    if (!found)
        return std::nullopt;
    return found->value;
}

void SimulatedAudio::fail(Call call, ObjectID object, const PropertyAddress& address, Status status)
{
    std::lock_guard lock(m_mutex);
    // The call is part of the key, so reading a value can fail while asking for its size still
    // works. A second failure for the same key replaces the first.
    m_failures[{call, object, address}] = status;
}

void SimulatedAudio::clearFailures()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

// Leaves the stored values as they are and passes none on, so the blocks get a null value.
void SimulatedAudio::fire(ObjectID object, const std::vector<PropertyAddress>& addresses)
{
    m_listeners.notify(object, addresses);
}

void SimulatedAudio::report(ObjectID object, const PropertyAddress& address, PropertyData value)
{
    // Stores a copy first, as the next line moves `value` away. A listener that reads the property
    // when it is called finds the new value already in place, unless it has been changed again
    // since.
    setProperty(object, address, value);
    m_listeners.notify(object, {address}, {std::move(value)});
}

std::size_t SimulatedAudio::listenerCount(ObjectID object, const PropertyAddress& address) const
{
    return m_listeners.count(object, address);
}

std::size_t SimulatedAudio::listenerCount() const
{
    return m_listeners.count();
}

std::vector<SimulatedAudio::Write> SimulatedAudio::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::optional<Status> SimulatedAudio::failure(Call call, ObjectID object, const PropertyAddress& address) const
{
    const auto found = m_failures.find({call, object, address});
    if (found == m_failures.end())
        return std::nullopt;
    return found->second;
}

// The pointer leads into the object map and is good only while the caller holds the mutex.
const SimulatedAudio::Property* SimulatedAudio::find(ObjectID object, const PropertyAddress& address) const
{
    const auto found = m_objects.find(object);
    if (found == m_objects.end())
        return nullptr;
    const auto property = found->second.properties.find(address);
    return property == found->second.properties.end() ? nullptr : &property->second;
}

// `found` is assigned only once the failure and object checks have passed; callers start it at
// null and use it only after status::ok.
Status SimulatedAudio::lookup(Call call, ObjectID object, const PropertyAddress& address, const Property*& found) const
{
    if (const auto status = failure(call, object, address))
        return *status;
    if (!m_objects.contains(object))
        return status::badObject;
    found = find(object, address);
    return found ? status::ok : status::unknownProperty;
}

bool SimulatedAudio::hasProperty(ObjectID object, const PropertyAddress& address)
{
    std::lock_guard lock(m_mutex);
    // Asks find() directly, so scripted failures do not affect this call.
    return find(object, address) != nullptr;
}

Status SimulatedAudio::isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable)
{
    std::lock_guard lock(m_mutex);
    const Property* found = nullptr;
    const Status status = lookup(Call::settable, object, address, found);
    if (status == status::ok)
        settable = found->settable;
    return status;
}

Status SimulatedAudio::propertyDataSize(ObjectID object, const PropertyAddress& address, quint32& size)
{
    std::lock_guard lock(m_mutex);
    const Property* found = nullptr;
    const Status status = lookup(Call::size, object, address, found);
    if (status == status::ok)
        size = dataSize(found->value);
    return status;
}

Status SimulatedAudio::propertyData(
    ObjectID object, const PropertyAddress& address, quint32& ioSize, PropertyData& data)
{
    std::lock_guard lock(m_mutex);
    const Property* found = nullptr;
    const Status status = lookup(Call::get, object, address, found);
    if (status != status::ok)
        return status;
    if (const auto* ids = std::get_if<std::vector<ObjectID>>(&found->value)) {
        // A list of ids is cut to the room given instead of failing: with room for two ids and
        // three stored, the caller gets the first two and status::ok. A size of 0 gives an empty
        // list.
        const std::size_t room = ioSize / sizeof(ObjectID);
        data = std::vector<ObjectID>(ids->begin(), ids->begin() + std::min(room, ids->size()));
    } else {
        // Other values cannot be cut, so too little room is an error that leaves `ioSize` and
        // `data` untouched.
        if (ioSize < dataSize(found->value))
            return status::badPropertySize;
        data = found->value;
    }
    // Reports the size of what was handed over, which may be less than the caller offered.
    ioSize = dataSize(data);
    return status::ok;
}

Status SimulatedAudio::setPropertyData(
    ObjectID object, const PropertyAddress& address, quint32 size, const PropertyData& data)
{
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        const Property* found = nullptr;
        const Status status = lookup(Call::set, object, address, found);
        if (status != status::ok)
            return status;
        if (!found->settable)
            return status::illegalOperation;
        // The size must fit the data passed in, and the data must be of the kind already stored: a
        // float cannot replace a quint32. A list of ids may change its length.
        if (size != dataSize(data) || data.index() != found->value.index())
            return status::badPropertySize;
        // lookup() gives only a const pointer, so the property is fetched again for writing; it is
        // known to exist, and nothing is created here.
        Property& property = m_objects[object].properties[address];
        // Compared before the assignment below. Writing 0.5 over 0.5 is still logged as a write
        // but notifies no one.
        changed = property.value != data;
        property.value = data;
        m_writes.push_back(Write{object, address, data});
    }
    // No value is passed along, so a listener has to read the property itself.
    if (changed)
        m_listeners.notify(object, {address});
    return status::ok;
}

Status SimulatedAudio::addPropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto status = failure(Call::addListener, object, address))
            return *status;
        // Only the object has to exist; a listener may be added for an address the object does not
        // have yet.
        if (!m_objects.contains(object))
            return status::badObject;
    }
    return m_listeners.add(object, address, block);
}

// Does not ask whether the object exists, so a listener can still be taken off after its device
// was removed.
Status SimulatedAudio::removePropertyListener(
    ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto status = failure(Call::removeListener, object, address))
            return *status;
    }
    return m_listeners.remove(object, address, block);
}

QString SimulatedAudio::errorText(Status status) const
{
    switch (status) {
    case status::ok:
        // Success has no text of its own and falls through to the general one, as does any status
        // not listed here.
        break;
    case status::notRunning:
        return QStringLiteral("Connection refused");
    case status::permissions:
        return QStringLiteral("Access denied");
    case status::badObject:
        return QStringLiteral("No such entity");
    case status::illegalOperation:
    case status::badPropertySize:
        return QStringLiteral("Invalid argument");
    case status::unsupportedOperation:
        return QStringLiteral("Not supported");
    }
    return QStringLiteral("Unspecified error");
}

} // namespace platform::audio
