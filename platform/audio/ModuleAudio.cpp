/*
 * Loads the audio module once and owns what its make function returns. objects() and taps() both
 * go through load(), where threads that arrive during the first call wait for it to end. A module
 * that could not be loaded is not tried again: both pointers stay null.
 */
#include "platform/audio/ModuleAudio.h"

#include "platform/audio/AudioLog.h"
#include "platform/audio/module/AudioModule.h"
#include "platform/bundle/InstallTree.h"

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
        // Picks the symbol here and the function type it is cast to below; the two must agree.
        const bool objectsOnly = m_parts == Parts::objects;
        QString error;
        void* made = bundle::InstallTree::moduleSymbol(
            m_fileName.constData(), objectsOnly ? module::makeSymbol : module::makeBackendSymbol, &error);
        if (!made) {
            qCWarning(lcAudio) << "The audio module is not used:" << error;
        } else if (objectsOnly) {
            m_objects.reset(reinterpret_cast<module::MakeFunction>(made)());
        } else {
            const module::Backend backend = reinterpret_cast<module::MakeBackendFunction>(made)();
            m_objects.reset(backend.objects);
            m_taps.reset(backend.taps);
        }
        // Set last, and also after a failure: loadedTaps() skips the once flag, so reading true
        // must mean that m_taps is already written.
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
