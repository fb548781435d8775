/*
 * Forwards each call to the audio objects of the module, fetched anew through objects(), so the
 * first call loads it. When there are none, the calls that return a status answer notRunning,
 * hasProperty() answers false and errorText() gives a fixed sentence. make() decides whether a
 * program gets this class or the simulated devices.
 */
#include "platform/audio/ModuleAudioObjects.h"

#include "platform/audio/SimulatedAudio.h"

namespace platform::audio {

// A holder made this way asks for the objects alone, so its taps() returns null.
ModuleAudioObjects::ModuleAudioObjects()
    : ModuleAudioObjects(std::make_shared<ModuleAudio>(ModuleAudio::Parts::objects))
{}

// The holder is shared: passing the same one to ModuleProcessTaps lets both classes work on one
// loaded module.
ModuleAudioObjects::ModuleAudioObjects(std::shared_ptr<ModuleAudio> module) : m_module(std::move(module)) {}

ModuleAudioObjects::~ModuleAudioObjects() = default;

std::unique_ptr<AudioObjects> ModuleAudioObjects::make(const platform::Services& services)
{
    if (services.simulates(platform::Area::audio))
        return SimulatedAudio::withSampleDevices();
    return std::make_unique<ModuleAudioObjects>();
}

// The result stays owned by m_module and must not be deleted by the caller.
AudioObjects* ModuleAudioObjects::objects() const
{
    return m_module->objects();
}

bool ModuleAudioObjects::hasProperty(ObjectID object, const PropertyAddress& address)
{
    AudioObjects* real = objects();
    // There is no status to return here, so a missing module looks the same as a missing property.
    return real && real->hasProperty(object, address);
}

Status ModuleAudioObjects::isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable)
{
    AudioObjects* real = objects();
    // On notRunning the output argument keeps the caller's value, here and in the calls below, so
    // the status has to be checked first.
    return real ? real->isPropertySettable(object, address, settable) : status::notRunning;
}

Status ModuleAudioObjects::propertyDataSize(ObjectID object, const PropertyAddress& address, quint32& size)
{
    AudioObjects* real = objects();
    return real ? real->propertyDataSize(object, address, size) : status::notRunning;
}

Status ModuleAudioObjects::propertyData(
    ObjectID object, const PropertyAddress& address, quint32& ioSize, PropertyData& data)
{
    AudioObjects* real = objects();
    return real ? real->propertyData(object, address, ioSize, data) : status::notRunning;
}

Status ModuleAudioObjects::setPropertyData(
    ObjectID object, const PropertyAddress& address, quint32 size, const PropertyData& data)
{
    AudioObjects* real = objects();
    return real ? real->setPropertyData(object, address, size, data) : status::notRunning;
}

Status ModuleAudioObjects::addPropertyListener(
    ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    AudioObjects* real = objects();
    return real ? real->addPropertyListener(object, address, block) : status::notRunning;
}

Status ModuleAudioObjects::removePropertyListener(
    ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    AudioObjects* real = objects();
    return real ? real->removePropertyListener(object, address, block) : status::notRunning;
}

QString ModuleAudioObjects::errorText(Status status) const
{
    if (AudioObjects* real = objects())
        return real->errorText(status);
    // Only the module can put a status into words; without it every status gets this text.
    return QStringLiteral("The sound server could not be reached.");
}

} // namespace platform::audio
