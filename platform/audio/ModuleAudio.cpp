#include "platform/audio/ModuleAudio.h"

#include "platform/audio/AudioLog.h"
#include "platform/audio/module/AudioModule.h"
#include "platform/bundle/InstallTree.h"

#include <dlfcn.h>

namespace platform::audio {

ModuleAudio::ModuleAudio(Parts parts, QByteArray fileName)
    : m_parts(parts), m_fileName(fileName.isEmpty() ? QByteArray(module::fileName) : std::move(fileName))
{}

// The module stays loaded for the run, so the objects it made can still go; the taps first, as
// they use the objects' connection.
ModuleAudio::~ModuleAudio()
{
    m_taps.reset();
    m_objects.reset();
}

void ModuleAudio::load()
{
    std::call_once(m_once, [this] {
        QString error;
        void* handle = bundle::InstallTree::openModule(m_fileName.constData(), &error);
        if (!handle) {
            qCWarning(lcAudio) << "The audio module does not load:" << error;
        } else if (m_parts == Parts::objects) {
            if (const auto make = reinterpret_cast<module::MakeFunction>(::dlsym(handle, module::makeSymbol)))
                m_objects.reset(make());
            else
                qCWarning(lcAudio) << "The audio module has no" << module::makeSymbol;
        } else if (const auto make =
                       reinterpret_cast<module::MakeBackendFunction>(::dlsym(handle, module::makeBackendSymbol))) {
            const module::Backend made = make();
            m_objects.reset(made.objects);
            m_taps.reset(made.taps);
        } else {
            qCWarning(lcAudio) << "The audio module has no" << module::makeBackendSymbol;
        }
        m_loaded = true;
    });
}

AudioObjects* ModuleAudio::objects()
{
    load();
    return m_objects.get();
}

ProcessTaps* ModuleAudio::taps()
{
    load();
    return m_taps.get();
}

ProcessTaps* ModuleAudio::loadedTaps() const
{
    return m_loaded ? m_taps.get() : nullptr;
}

} // namespace platform::audio
