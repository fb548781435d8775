#pragma once

#include "app/shell/readings/AudioState.h"
#include "app/shell/readings/OutputDevice.h"
#include "platform/audio/AudioObjects.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vesk {

// The system's only door to sound output: lists the output devices, reads the default output's
// sound state, sets its volume and mute, switches the default output, and registers the listeners
// that tell the model of changes. Every call goes to the audio objects afresh; the only thing kept
// is the listener blocks registered per device and address, so that they can be removed again.
// Safe from any thread; listeners are called on the main thread.
class AudioHardware final {
public:
    // Receives the number of changed addresses, the addresses and, where the notice carried them,
    // the values they changed to (null when it carried none).
    using Listener = platform::audio::PropertyValueListener;

    explicit AudioHardware(platform::audio::AudioObjects& objects);

    // The output devices, sorted by name as file names are (digits by value). Never fails: a
    // failing query shortens or empties the list.
    std::vector<OutputDevice> outputs() const;
    // The state of the current default output, carrying `outputs` unchanged. Never fails.
    AudioState readState(const std::vector<OutputDevice>& outputs) const;

    // These throw VeskError with the text for the user.
    void setVolume(double fraction, quint32 device) const;
    void setMute(bool muted, quint32 device) const;
    void select(quint32 device) const;

    // The current default output; absent when it cannot be read.
    std::optional<platform::audio::ObjectID> defaultOutput() const;

    // Listens for changes of the default output, for good.
    void observeDefaultOutput(Listener listener);
    // Adds the listener to the device's volume and mute properties, or removes the blocks added
    // for the device before.
    void observeOutput(quint32 device, bool enabled, Listener listener);

private:
    struct VolumeControl {
        platform::audio::PropertyAddress address;
        double value = 0;
    };

    std::optional<VolumeControl> volumeControl(platform::audio::ObjectID device) const;
    void confirmCurrent(platform::audio::ObjectID device) const;
    template <typename T>
    void write(platform::audio::ObjectID object, const platform::audio::PropertyAddress& address, T value) const;
    template <typename T>
    std::optional<T> read(platform::audio::ObjectID object, const platform::audio::PropertyAddress& address) const;
    bool settable(platform::audio::ObjectID object, const platform::audio::PropertyAddress& address) const;

    platform::audio::AudioObjects& m_objects;
    std::mutex m_mutex;
    std::map<std::pair<platform::audio::ObjectID, platform::audio::PropertyAddress>, platform::audio::ListenerBlock>
        m_blocks;
};

} // namespace vesk
