#pragma once

#include "platform/audio/AudioObjects.h"
#include "platform/audio/ListenerRegistry.h"
#include "platform/audio/linux/PulseConnection.h"

#include <memory>

namespace platform::audio {

// The audio objects of the sound server. Every sink is an output device: its uid is the sink's
// name, its name the sink's description; the server's default sink is the default output. A sink's
// volume is the average of its channels with 100 % as 1.0 (louder reads as 1.0; a set scales every
// channel, keeping the balance); its mute is the mute. Each sink gets an object id of its own that
// stays the same while the sink exists and is never reused, not even after a reconnect.
//
// Reads ask the server afresh, but for the default output while the server's change notices keep it
// known. Listeners on the system object hear 'dev#' when sinks come or go and 'dOut' when the
// default sink changes; both also when the server appears or goes away. Listeners on a device hear
// 'vmvc' and 'mute' when the sink's volume or mute changed, with the new value as a read would give
// it: the server sends the sink's state with the change.
class PulseAudioObjects final : public AudioObjects {
public:
    explicit PulseAudioObjects(std::shared_ptr<PulseConnection> connection);
    ~PulseAudioObjects() override;

    const std::shared_ptr<PulseConnection>& connection() const { return m_connection; }

    bool hasProperty(ObjectID object, const PropertyAddress& address) override;
    Status isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable) override;
    Status propertyDataSize(ObjectID object, const PropertyAddress& address, quint32& size) override;
    Status propertyData(ObjectID object, const PropertyAddress& address, quint32& ioSize, PropertyData& data) override;
    Status setPropertyData(
        ObjectID object, const PropertyAddress& address, quint32 size, const PropertyData& data) override;
    Status addPropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block) override;
    Status removePropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block) override;
    QString errorText(Status status) const override;

    struct State; // the sinks seen, their object ids and last known values; under the loop lock

private:
    std::shared_ptr<PulseConnection> m_connection;
    std::unique_ptr<State> m_state;
    ListenerRegistry m_listeners;
    int m_observer = 0;
};

} // namespace platform::audio
