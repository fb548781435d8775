/*
 * Loads the update module's function table at most once per object and forwards the checks and the
 * unpacking to it. Each of these calls gets the table from functions(), which gives null when
 * loading failed: the checks then answer false and unpack() throws. A failed load is not tried
 * again by the same object.
 */
#include "platform/updates/ModuleUpdates.h"

#include "platform/bundle/InstallTree.h"
#include "platform/updates/UpdatesLog.h"
#include "platform/updates/module/UpdatesModule.h"
#include "shared/VeskError.h"

namespace platform::updates {

ModuleUpdates::ModuleUpdates(QByteArray fileName) : m_fileName(std::move(fileName)) {}

const ModuleUpdates& ModuleUpdates::standard()
{
    static const ModuleUpdates updates(module::fileName);
    return updates;
}

QString ModuleUpdates::unavailableText()
{
    return QStringLiteral("The update module could not be loaded. Nothing was changed.");
}

const module::Functions* ModuleUpdates::functions() const
{
    // Threads that arrive during the load wait here until it ends, so m_functions can be read
    // afterwards without a lock.
    std::call_once(m_loaded, [this] {
        QString error;
        const auto table = reinterpret_cast<module::TableFunction>(
            bundle::InstallTree::moduleSymbol(m_fileName.constData(), module::tableSymbol, &error));
        if (table)
            m_functions = table();
        else
            qCWarning(lcUpdates) << "The update module is not used:" << error;
    });
    return m_functions;
}

bool ModuleUpdates::loaded() const
{
    return functions() != nullptr;
}

bool ModuleUpdates::verifyMessage(
    const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) const
{
    const module::Functions* real = functions();
    // False stands for a missing module as well as for a signature that does not match; loaded()
    // tells the two apart.
    return real && real->verifyMessage(message, signature, publicKey);
}

bool ModuleUpdates::verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey) const
{
    const module::Functions* real = functions();
    return real && real->verifyFile(path, signature, publicKey);
}

void ModuleUpdates::unpack(const QString& archivePath, const QString& destination) const
{
    const module::Functions* real = functions();
    if (!real)
        throw vesk::VeskError(unavailableText());
    // The module reports a failure as text, empty on success; it becomes an exception on this
    // side.
    if (const QString error = real->unpack(archivePath, destination); !error.isEmpty())
        throw vesk::VeskError(error);
}

} // namespace platform::updates
