#include "platform/audio/ModuleAudioObjects.h"

#include "platform/audio/AudioLog.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/module/AudioModule.h"
#include "platform/bundle/InstallTree.h"

#include <dlfcn.h>

namespace platform::audio {

ModuleAudioObjects::ModuleAudioObjects() = default;

// The module stays loaded for the run, so the objects it made can still go.
ModuleAudioObjects::~ModuleAudioObjects() = default;

std::unique_ptr<AudioObjects> ModuleAudioObjects::make(const platform::Services& services)
{
    if (services.simulates(platform::Area::audio))
        return SimulatedAudio::withSampleDevices();
    return std::make_unique<ModuleAudioObjects>();
}

AudioObjects* ModuleAudioObjects::objects() const
{
    std::call_once(m_loaded, [this] {
        QString error;
        void* handle = bundle::InstallTree::openModule(module::fileName, &error);
        if (!handle) {
            qCWarning(lcAudio) << "The audio module does not load:" << error;
            return;
        }
        const auto make = reinterpret_cast<module::MakeFunction>(::dlsym(handle, module::makeSymbol));
        if (!make) {
            qCWarning(lcAudio) << "The audio module has no" << module::makeSymbol;
            return;
        }
        m_objects.reset(make());
    });
    return m_objects.get();
}

bool ModuleAudioObjects::hasProperty(ObjectID object, const PropertyAddress& address)
{
    AudioObjects* real = objects();
    return real && real->hasProperty(object, address);
}

Status ModuleAudioObjects::isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable)
{
    AudioObjects* real = objects();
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
    return QStringLiteral("The sound server could not be reached.");
}

} // namespace platform::audio
