#pragma once

#include "platform/audio/AudioObjects.h"
#include "platform/audio/ModuleAudio.h"
#include "platform/services/Services.h"

#include <memory>

namespace platform::audio {

// The sound server's audio objects from the audio module, loaded on the first call (from any
// thread) and kept for the run. Without the module every call fails with status::notRunning, as
// with no sound server.
class ModuleAudioObjects final : public AudioObjects {
public:
    // The objects alone, from the program's own module.
    ModuleAudioObjects();
    explicit ModuleAudioObjects(std::shared_ptr<ModuleAudio> module);
    ~ModuleAudioObjects() override;

    // Simulated sample devices when TALLOWMERE_SIMULATE names "audio", else these.
    static std::unique_ptr<AudioObjects> make(const platform::Services& services);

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
    AudioObjects* objects() const;

    std::shared_ptr<ModuleAudio> m_module;
};

} // namespace platform::audio
