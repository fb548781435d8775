#include "platform/sounds/ModuleSounds.h"

#include "platform/bundle/InstallTree.h"
#include "platform/sounds/SoundsLog.h"
#include "platform/sounds/module/SoundsModule.h"

#include <dlfcn.h>

namespace platform::sounds {

ModuleSounds::ModuleSounds(QString application, QByteArray fileName)
    : m_application(std::move(application)),
      m_fileName(fileName.isEmpty() ? QByteArray(module::fileName) : std::move(fileName))
{}

// The module stays loaded for the run, so the sounds it made can still go.
ModuleSounds::~ModuleSounds() = default;

void ModuleSounds::play(const Event& event)
{
    if (!m_loaded) {
        m_loaded = true;
        QString error;
        if (void* handle = bundle::InstallTree::openModule(m_fileName.constData(), &error)) {
            if (const auto make = reinterpret_cast<module::MakeFunction>(::dlsym(handle, module::makeSymbol)))
                m_sounds.reset(make(m_application));
            else
                qCWarning(lcSounds) << "The event sound module has no" << module::makeSymbol;
        } else {
            qCWarning(lcSounds) << "The event sound module does not load:" << error;
        }
    }
    if (m_sounds)
        m_sounds->play(event);
}

} // namespace platform::sounds
