/*
 * Plays event sounds through an object made by a module: the first play() looks up the module's
 * factory and keeps what it makes, and later calls go to that object.
 */
#include "platform/sounds/ModuleSounds.h"

#include "platform/bundle/InstallTree.h"
#include "platform/sounds/SoundsLog.h"
#include "platform/sounds/module/SoundsModule.h"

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
        // Set before the attempt, so a failed load is logged once and not repeated for each sound.
        m_loaded = true;
        QString error;
        if (const auto make = reinterpret_cast<module::MakeFunction>(
                bundle::InstallTree::moduleSymbol(m_fileName.constData(), module::makeSymbol, &error)))
            m_sounds.reset(make(m_application));
        else
            qCWarning(lcSounds) << "The event sound module is not used:" << error;
    }
    if (m_sounds)
        m_sounds->play(event);
}

} // namespace platform::sounds
